// SPDX-License-Identifier: MIT
// The key wait after a fallback report: a short pause, the keys typed ahead thrown away, then
// one fresh key read from standard input, not echoed.
#pragma once

#include "host/posix/calls.h"

namespace quenlo {

// Standard input's terminal without echo and line editing while it lives, when it echoes
// when it is made and the process is in its foreground: put back when it goes, and by a
// handler that ends the process meanwhile.
class KeyWaitModes {
  public:
    explicit KeyWaitModes(const PosixCalls& calls);
    ~KeyWaitModes();
    KeyWaitModes(const KeyWaitModes&) = delete;
    KeyWaitModes& operator=(const KeyWaitModes&) = delete;
    // Standard input is a terminal.
    bool onTerminal() const { return onTerminal_; }
    // Standard input is a terminal of which the process is in the background: a read would
    // stop it.
    bool inBackground() const { return background_; }

  private:
    const PosixCalls& calls_;
    bool onTerminal_ = false;
    bool background_ = false;
    bool changed_ = false;
};

// Waits for one key on standard input. Nobody in the background can answer: the wait ends at
// once there.
void waitForOneKey(const PosixCalls& calls);

}  // namespace quenlo
