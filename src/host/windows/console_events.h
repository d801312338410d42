// SPDX-License-Identifier: MIT
// The console's control events, met through SetConsoleCtrlHandler: Ctrl-C and Ctrl-Break as
// an interrupt with status 130, closing the console 129, the end of the session 143 (see
// InterruptHandling); and the run's role that takes them, with a change of the console
// window's size and the key wait.
#pragma once

#include "host/terminal.h"
#include "host/windows/console.h"

namespace quenlo {

// What a console control event asks for: the exit status of an interrupt, 0 for an event
// that is not one. The handler's own decision, exposed so that tests can call it for the
// events Wine cannot produce.
int interruptStatusOfControlEvent(unsigned long event);

// The console control handler itself: true when it took the event.
bool handleControlEvent(unsigned long event);

// The handler installed, once per process.
void installControlHandler(Console& c);

// The run's role: how interrupts are met, the events, the key wait.
class WindowsEvents : public ProcessEvents {
  public:
    void setInterruptHandling(InterruptHandling mode) override;
    // A change of the console window's size is noticed at most every tenth of a second.
    TerminalEvents takeEvents() override;
    void waitForKey() override;
};

}  // namespace quenlo
