// SPDX-License-Identifier: MIT
// The standard streams and the terminal of a POSIX host: the streams and the terminal's modes,
// its size, the key wait and the writer's thread. The signals are met in signals.h.
#pragma once

#include "host/posix/calls.h"
#include "host/terminal.h"

namespace quenlo {

class PosixTerminal : public StandardStreams,
                      public ProcessEvents,
                      public LiveDrawing,
                      public FrameDelivery,
                      public OutputQueue {
  public:
    PosixTerminal();
    // `calls` is the system's own table but in tests that script the system's answers. The
    // signal handlers write with the table of the terminal that last set them up.
    explicit PosixTerminal(const PosixCalls& calls);

    bool stdoutIsTerminal() override;
    bool stdinIsTerminal() override;
    bool stderrIsTerminal() override;
    OutputResult writeStdout(std::string_view bytes) override;
    void writeStderr(std::string_view bytes) override;

    TerminalSize size() override;
    void beginLive() override;
    void endLive() override;
    void setRestore(std::string_view bytes) override;
    bool discard() override;
    void setInterruptHandling(InterruptHandling mode) override;
    TerminalEvents takeEvents() override;
    void waitForKey() override;
    // The thread starts with every handled signal blocked, so they are met on the run's thread.
    std::thread startThread(std::function<void()> body) override;

    // Every role of this terminal, as a run is given it.
    Terminal terminal();

  private:
    const PosixCalls& calls_;
};

// Whether colour sequences are wanted: NO_COLOR is not set, or set to the empty text.
bool colourWanted();

}  // namespace quenlo
