// The signals a POSIX run meets, and everything their handlers share with the terminal: the
// modes to put back, the bytes that hand the terminal back, the guard that keeps a handler's
// bytes out of a frame under way, and the events the run takes.
//
// Signals met: SIGINT, SIGTERM, SIGHUP and SIGQUIT as interrupts (see InterruptHandling);
// SIGTSTP, SIGTTIN and SIGTTOU hand the terminal back and stop the process with the signal's
// own default action; SIGCONT sets the terminal up again and reports `resumed`; SIGWINCH
// reports `resized`. A signal ignored when the program starts (nohup, a background job
// without job control) stays ignored. The handlers are installed once and stay for the rest
// of the process. They run on the run's own thread: the one other thread (the display's
// writer, started with HeldSignals in force) blocks every signal handled here.
#pragma once

#include <signal.h>

#include <string_view>

#include "host/posix/calls.h"
#include "host/terminal.h"

namespace quenlo {

// Installs the handlers, once per process; from now on they write with `calls`.
void installSignalHandlers(const PosixCalls& calls);

// How interrupts are met from now on.
void setSignalInterruptHandling(InterruptHandling mode);

// The events since the last look; the interrupt's status stays.
TerminalEvents takeSignalEvents();

// Live drawing on standard output's terminal: typed keys not echoed and no line editing from
// now on, the modes found put back by giveBackLiveModes and by every handler that hands the
// terminal back. Nothing happens when standard output is no terminal.
void takeOverLiveModes();
void giveBackLiveModes();

// The bytes a handler writes to hand the terminal back; as many as fit in its buffer.
void storeRestoreBytes(std::string_view bytes);

// Standard input's terminal without echo and line editing while it lives, when it echoes
// when it is made (the key wait): put back when it goes, and by a handler that ends the
// process meanwhile.
class KeyWaitModes {
  public:
    KeyWaitModes();
    ~KeyWaitModes();
    KeyWaitModes(const KeyWaitModes&) = delete;
    KeyWaitModes& operator=(const KeyWaitModes&) = delete;
    // Standard input is a terminal.
    bool onTerminal() const { return onTerminal_; }

  private:
    bool onTerminal_ = false;
    bool changed_ = false;
};

// Held around every write to standard output: while live, a handler that hands the terminal
// back waits until no such write is under way, and a write waits while a handler writes.
class StdoutWriteGuard {
  public:
    StdoutWriteGuard();
    ~StdoutWriteGuard();
    StdoutWriteGuard(const StdoutWriteGuard&) = delete;
    StdoutWriteGuard& operator=(const StdoutWriteGuard&) = delete;

  private:
    bool guarded_;
};

// Blocks the handled signals on this thread for its lifetime. A thread started meanwhile
// takes the blocked mask for its own life.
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
