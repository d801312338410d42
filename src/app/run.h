// SPDX-License-Identifier: MIT
// The whole run: from the raw command line text to the exit status.
#pragma once

#include <string_view>

#include "host/command_line.h"
#include "host/file_system.h"
#include "host/terminal.h"

namespace quenlo {

inline constexpr int kExitNormal = 0;
inline constexpr int kExitUsage = 2;
// A failure's exit status is its code; an internal failure numbered above 255 gives this.
inline constexpr int kExitInternalFailure = 255;

// Runs one conversion on `files` and `terminal`, or prints the help or version text that the
// command line asks for. The exit status is 0 after the normal end (and after the help or
// version text), 2 after the usage box, and the failure's code after a failure; the status an
// interrupt asks for (128 + signal) after an interrupt; when writing standard output failed in
// a run without a failure of its own, 61 for a full device and 57 otherwise.
// `style`: the system's ways of the command line (on Windows /? asks for the help too).
int runQuenlo(std::string_view commandLine, FileSystem& files, const Terminal& terminal,
              CommandLineStyle style = CommandLineStyle::Posix);

}  // namespace quenlo
