// SPDX-License-Identifier: MIT
#include "host/posix/key_wait.h"

#include <termios.h>
#include <unistd.h>

#include "host/posix/handler_state.h"
#include "host/posix/job_control.h"
#include "host/posix/signals.h"
#include "host/posix/terminal_modes.h"

namespace quenlo {

namespace {

// The typed-ahead keys are thrown away after this pause: only a fresh key counts.
constexpr int kTypedAheadMillis = 200;

}  // namespace

KeyWaitModes::KeyWaitModes(const PosixCalls& calls) : calls_(calls) {
    struct termios now;
    onTerminal_ = calls_.tcgetattr(STDIN_FILENO, &now) == 0;
    // A terminal of which the process is in the background would stop it at the first read.
    background_ = onTerminal_ && !ownsTerminal(calls_, STDIN_FILENO);
    // Already without echo and line editing when it is the terminal drawn on live.
    changed_ = onTerminal_ && !background_ && (now.c_lflag & (ECHO | ICANON)) != 0;
    if (!changed_) return;
    const BlockedSignals blocked(calls_);
    wantModes(calls_, handlerState.keyModes);
}

KeyWaitModes::~KeyWaitModes() {
    if (!changed_) return;
    const BlockedSignals blocked(calls_);
    dropModes(calls_, handlerState.keyModes);
}

void waitForOneKey(const PosixCalls& calls) {
    const KeyWaitModes modes(calls);
    if (modes.inBackground()) return;
    sleepMillis(calls, kTypedAheadMillis);
    if (modes.onTerminal()) calls.tcflush(STDIN_FILENO, TCIFLUSH);
    char key = 0;
    readRetrying(calls, STDIN_FILENO, &key, 1);
}

}  // namespace quenlo
