// SPDX-License-Identifier: MIT
#include "host/posix/terminal_modes.h"

#include <termios.h>

#include "host/posix/job_control.h"

namespace quenlo {

namespace {

ModeChange* const kModeChanges[] = {&handlerState.keyModes, &handlerState.liveModes};

// Typed keys neither echoed nor held for a line end; the interrupt keys, flow control and the
// output modes as they are.
struct termios rawModes(const struct termios& original) {
    struct termios raw = original;
    raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

// The run's modes in force on the change's terminal, when it wants them and the terminal is
// its to change. Modes found there after the terminal was handed back are the ones to put
// back at the end.
void applyModes(const PosixCalls& calls, ModeChange& change) {
    if (!change.wanted.load() || !ownsTerminal(calls, change.fd)) return;
    if (!change.applied.load()) {
        struct termios now;
        if (calls.tcgetattr(change.fd, &now) != 0) return;
        change.original = now;
    }
    const struct termios raw = rawModes(change.original);
    calls.tcsetattr(change.fd, TCSANOW, &raw);
    change.applied.store(true);
}

}  // namespace

bool hasTerminalModes(const PosixCalls& calls, int fd) {
    struct termios now;
    return calls.tcgetattr(fd, &now) == 0;
}

void wantModes(const PosixCalls& calls, ModeChange& change) {
    change.wanted.store(true);
    applyModes(calls, change);
}

void dropModes(const PosixCalls& calls, ModeChange& change) {
    change.wanted.store(false);
    if (change.applied.exchange(false) && ownsTerminal(calls, change.fd)) {
        calls.tcsetattr(change.fd, TCSANOW, &change.original);
    }
}

void applyWantedModes(const PosixCalls& calls) {
    for (ModeChange* change : kModeChanges) applyModes(calls, *change);
}

void putModesBack(const PosixCalls& calls) {
    for (ModeChange* change : kModeChanges) {
        if (!change->applied.exchange(false)) continue;
        if (ownsTerminal(calls, change->fd))
            calls.tcsetattr(change->fd, TCSANOW, &change->original);
    }
}

}  // namespace quenlo
