// SPDX-License-Identifier: MIT
#include "host/posix/job_control.h"

#include <unistd.h>

#include "host/posix/handler_state.h"
#include "host/posix/signals.h"
#include "host/posix/terminal_modes.h"

namespace quenlo {

namespace {

// How often the run looks whether its process group has the terminal again.
constexpr long long kForegroundLookMillis = 50;

}  // namespace

bool ownsTerminal(const PosixCalls& calls, int fd) {
    // A terminal that is not the process's controlling terminal (or no terminal at all) has
    // no foreground group of its: job control does not apply, and it is the process's to use.
    const pid_t group = calls.tcgetpgrp(fd);
    return group == -1 || group == calls.getpgrp();
}

void resumeTerminal(const PosixCalls& calls) {
    applyWantedModes(calls);
    if (!ownsTerminal(calls, STDOUT_FILENO)) return;
    handlerState.outputHeld.store(false);
    handlerState.wasForeground.store(true);
    handlerState.resumed.store(true);
}

void lookForTheForeground(const PosixCalls& calls) {
    if (!handlerState.live.load()) return;
    const long long now = monotonicMillis(calls);
    if (now - handlerState.lastForegroundLook < kForegroundLookMillis) return;
    handlerState.lastForegroundLook = now;
    const BlockedSignals blocked(calls);
    const bool foreground = ownsTerminal(calls, STDOUT_FILENO);
    if (foreground && !handlerState.wasForeground.load()) resumeTerminal(calls);
    handlerState.wasForeground.store(foreground);
}

}  // namespace quenlo
