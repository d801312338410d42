// SPDX-License-Identifier: MIT
// The signals a POSIX run meets, and everything their handlers share with the terminal: the
// modes to put back, the bytes that hand the terminal back, the guard that keeps a handler's
// bytes out of a frame under way, and the events the run takes.
//
// One table (signals.cpp) says how each signal is met:
// - interrupts: SIGINT, SIGTERM, SIGHUP, SIGQUIT and every other catchable signal whose
//   default action ends the process (SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF,
//   SIGPWR, SIGIO, SIGSTKFLT where they exist); see InterruptHandling;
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
// The terminal is touched only while the process group is the terminal's foreground group:
// in the background (started with `&`, or after `bg`) nothing is written to it and its modes
// are left to the shell; once in the foreground again the modes are set up and `resumed` is
// reported. Every wait for a terminal that takes no bytes on the way out (a stop, an
// interrupt, a fault, the restore) gives up after about a quarter of a second.
//
// The handlers are installed once and stay for the rest of the process. They run on the
// run's own thread: the one other thread (the display's writer, started with HeldSignals in
// force) blocks every signal handled here but the faults.
#pragma once

#include <signal.h>

#include <string_view>

#include "host/posix/calls.h"
#include "host/terminal.h"

namespace quenlo {

// How long a wait for a terminal that takes no bytes may last before it gives up.
inline constexpr int kTerminalStallMillis = 250;

// Opens the terminal on `fd` once more: a descriptor of the program's own, for writing, that
// never blocks (and so leaves the flags of the shell's descriptor alone). -1 when it cannot.
int openTerminalOf(int fd);

// Ignores SIGPIPE and SIGXFSZ, before anything else of the process.
void ignoreWriteSignals();

// Installs the handlers, once per process; from now on they write with `calls`.
void installSignalHandlers(const PosixCalls& calls);

// How interrupts are met from now on.
void setSignalInterruptHandling(InterruptHandling mode);

// The events since the last look; the interrupt's status stays. While live, a return to the
// foreground since the last look sets the terminal up again and is reported as `resumed`.
TerminalEvents takeSignalEvents();

// The terminal on `fd` is the process's to write to and to set: its process group is the
// terminal's foreground group, or the terminal is not its controlling terminal (nor a
// terminal at all), so that job control does not apply. Async-signal-safe.
bool ownsTerminal(int fd);

// Live drawing on standard output's terminal: typed keys not echoed and no line editing from
// now on (once in the foreground, if not yet), the modes found put back by giveBackLiveModes
// and by every handler that hands the terminal back. Nothing happens when standard output is
// no terminal.
void takeOverLiveModes();
void giveBackLiveModes();

// Live drawing is on: standard output goes through writeLive.
bool liveDrawing();

// A write to the terminal drawn on live, from the writer's thread: written without blocking,
// given up (Withheld) when the terminal takes nothing for kTerminalStallMillis, when the
// process is stopped or handed the terminal back meanwhile, and while it is in the
// background.
OutputResult writeLive(const PosixCalls& calls, std::string_view bytes);

// While drawing live on a terminal that is the process's own and no handler holds output:
// throws away what was written to it and has not been sent yet (tcflush). False otherwise.
bool discardLiveOutput();

// The bytes a handler writes to hand the terminal back; as many as fit in its buffer.
void storeRestoreBytes(std::string_view bytes);

// Standard input's terminal without echo and line editing while it lives, when it echoes
// when it is made (the key wait) and the process is in its foreground: put back when it goes,
// and by a handler that ends the process meanwhile.
class KeyWaitModes {
  public:
    KeyWaitModes();
    ~KeyWaitModes();
    KeyWaitModes(const KeyWaitModes&) = delete;
    KeyWaitModes& operator=(const KeyWaitModes&) = delete;
    // Standard input is a terminal.
    bool onTerminal() const { return onTerminal_; }
    // Standard input is a terminal of which the process is in the background: a read would
    // stop it.
    bool inBackground() const { return background_; }

  private:
    bool onTerminal_ = false;
    bool background_ = false;
    bool changed_ = false;
};

// Blocks the handled signals (not the faults) on this thread for its lifetime. A thread
// started meanwhile takes the blocked mask for its own life.
class HeldSignals {
  public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

  private:
    sigset_t before_;
};

}  // namespace quenlo
