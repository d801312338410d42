// SPDX-License-Identifier: MIT
// The signals a POSIX run meets: one table (signals.cpp) says how each is met, and the
// handlers act on it, with the state they share with the rest of the host (handler_state.h).
//
// - interrupts: SIGINT, SIGTERM, SIGHUP, SIGQUIT and every other catchable signal whose
//   default action ends the process (SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF,
//   the real-time signals SIGRTMIN..SIGRTMAX, SIGPWR, SIGIO, SIGSTKFLT where they exist); see
//   InterruptHandling;
// - stops: SIGTSTP, SIGTTIN and SIGTTOU hand the terminal back and stop the process with the
//   signal's own default action; SIGCONT sets the terminal up again and reports `resumed`;
// - SIGWINCH reports `resized`;
// - faults of the program itself (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS)
//   hand the terminal back and take their default action (a core dump where the system makes
//   one);
// - SIGPIPE and SIGXFSZ are ignored: the failing write takes its code.
// A signal ignored when the program starts (nohup, a background job without job control), or
// a fault that another handler already meets (a sanitizer's), stays as it is.
//
// Handing the terminal back is the terminal modes put back (terminal_modes.h), then the
// restore bytes (live_output.h), and only while the terminal is the process's to touch
// (job_control.h).
//
// The handlers are installed once and stay for the rest of the process. They run on the
// run's own thread: the one other thread (the display's writer, started with BlockedSignals in
// force) blocks every signal handled here but the faults.
#pragma once

#include <signal.h>

#include "host/posix/calls.h"
#include "host/terminal.h"

namespace quenlo {

// Ignores SIGPIPE and SIGXFSZ, before anything else of the process.
void ignoreWriteSignals(const PosixCalls& calls);

// Installs the handlers, once per process; from now on they call the system through `calls`.
void installSignalHandlers(const PosixCalls& calls);

// Blocks the handled signals (not the faults) on this thread for its lifetime. A thread
// started meanwhile takes the blocked mask for its own life.
class BlockedSignals {
  public:
    explicit BlockedSignals(const PosixCalls& calls);
    ~BlockedSignals();
    BlockedSignals(const BlockedSignals&) = delete;
    BlockedSignals& operator=(const BlockedSignals&) = delete;

  private:
    const PosixCalls& calls_;
    sigset_t before_;
};

// The run's role: how interrupts are met, the events the handlers recorded, the key wait.
class PosixEvents : public ProcessEvents {
  public:
    // `calls` is the system's own table but in tests that script the system's answers. The
    // signal handlers call through the table of the host that last set them up.
    explicit PosixEvents(const PosixCalls& calls) : calls_(calls) {}

    void setInterruptHandling(InterruptHandling mode) override;
    // The events since the last look; the interrupt's status stays. While live, a return to
    // the foreground since the last look sets the terminal up again and is reported as
    // `resumed`.
    TerminalEvents takeEvents() override;
    void waitForKey() override;

  private:
    const PosixCalls& calls_;
};

}  // namespace quenlo
