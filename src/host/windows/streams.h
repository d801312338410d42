// SPDX-License-Identifier: MIT
// The standard handles of a Windows run: standard output is a terminal when it is a console
// (GetConsoleMode succeeds; the NUL device is a character device too, but no console); the
// writes to standard output (cut for the console while it is drawn on live) and standard
// error.
#pragma once

#include "host/terminal.h"

namespace quenlo {

class WindowsStreams : public StandardStreams {
  public:
    bool stdoutIsDrawable() override;
    bool stdoutIsConsole() override;
    bool stdinIsTerminal() override;
    bool stderrIsTerminal() override;
    OutputResult writeStdout(std::string_view bytes) override;
    // To a console as UTF-16 text (the bytes taken as UTF-8, as the line is written),
    // elsewhere as the bytes themselves.
    void writeStderr(std::string_view bytes) override;
};

// Whether colour sequences are wanted: NO_COLOR is not set, or set to the empty text.
bool colourWanted();

}  // namespace quenlo
