// SPDX-License-Identifier: MIT
// The standard streams of a POSIX run: which are terminals, and the writes to standard output
// (through the live output while the terminal is drawn on live) and standard error.
#pragma once

#include "host/posix/calls.h"
#include "host/terminal.h"

namespace quenlo {

class PosixStreams : public StandardStreams {
  public:
    // `calls` is the system's own table but in tests that script the system's answers.
    explicit PosixStreams(const PosixCalls& calls) : calls_(calls) {}

    bool stdoutIsDrawable() override;
    bool stdoutIsConsole() override;
    bool stdinIsTerminal() override;
    bool stderrIsTerminal() override;
    OutputResult writeStdout(std::string_view bytes) override;
    void writeStderr(std::string_view bytes) override;

  private:
    const PosixCalls& calls_;
};

// Whether colour sequences are wanted: NO_COLOR is not set, or set to the empty text.
bool colourWanted();

}  // namespace quenlo
