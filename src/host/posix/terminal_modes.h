// SPDX-License-Identifier: MIT
// The terminal modes the run changes, and puts back: live drawing turns echo and line editing
// off on standard output's terminal, the key wait on standard input's. The interrupt keys
// (ISIG), flow control (IXON: Ctrl-S, Ctrl-Q) and the output modes stay as they are.
//
// Each change (handler_state.h: ModeChange) is wanted by the run and applied while the
// terminal is the process's (job_control.h); a handler that hands the terminal back puts every
// applied change back, and a return to the foreground applies the wanted ones again, on the
// modes found then (the user may have changed them meanwhile). The functions marked so are
// async-signal-safe.
#pragma once

#include "host/posix/calls.h"
#include "host/posix/handler_state.h"

namespace quenlo {

// The descriptor is a terminal: its modes can be read.
bool hasTerminalModes(const PosixCalls& calls, int fd);

// The run wants its modes on the change's terminal from now on: in force at once where the
// terminal is the process's. With the handled signals blocked.
void wantModes(const PosixCalls& calls, ModeChange& change);

// The run wants its modes there no longer: the modes found put back, where they were changed
// and the terminal is the process's. With the handled signals blocked.
void dropModes(const PosixCalls& calls, ModeChange& change);

// Every wanted change in force again, on the modes found now. Async-signal-safe.
void applyWantedModes(const PosixCalls& calls);

// Every applied change put back, where the terminal is the process's: in the background the
// shell has the terminal and its own modes, and nothing is changed there. Async-signal-safe.
void putModesBack(const PosixCalls& calls);

}  // namespace quenlo
