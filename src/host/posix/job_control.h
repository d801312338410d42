// SPDX-License-Identifier: MIT
// Job control: whether the terminal is the process's own, and its return to the foreground.
//
// The terminal is touched only while the process group is the terminal's foreground group: in
// the background (started with `&`, or after `bg`) nothing is written to it and its modes are
// left to the shell; once in the foreground again the modes are set up and `resumed` is
// reported. A SIGCONT tells of most returns; the run's own look (lookForTheForeground) finds
// the others (`fg` in a shell that sends no SIGCONT to a job that runs).
#pragma once

#include "host/posix/calls.h"

namespace quenlo {

// The terminal on `fd` is the process's to write to and to set: its process group is the
// terminal's foreground group, or the terminal is not its controlling terminal (nor a
// terminal at all), so that job control does not apply. Async-signal-safe.
bool ownsTerminal(const PosixCalls& calls, int fd);

// In the foreground again: the run's modes set again, output let go, and the run told to draw
// everything again. Nothing while still in the background. Async-signal-safe.
void resumeTerminal(const PosixCalls& calls);

// While live, on the run's thread, now and then: a return to the foreground since the last
// look that no handler met resumes the terminal.
void lookForTheForeground(const PosixCalls& calls);

}  // namespace quenlo
