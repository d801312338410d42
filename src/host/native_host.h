// SPDX-License-Identifier: MIT
// The host a real run works on, chosen when the program is built: the POSIX or the Windows
// files and terminal, with what the process does before anything else. main and the tests
// that need real files reach the host only through this header.
#pragma once

#include <memory>
#include <string>

#include "host/command_line.h"
#include "host/file_system.h"
#include "host/terminal.h"

namespace quenlo {

class NativeHost {
  public:
    // Prepares the process and takes the raw argument text from the command line.
    // POSIX: the descriptors 0, 1 and 2 that are closed are opened on /dev/null, SIGPIPE and
    // SIGXFSZ are ignored; the raw argument text is the words after the program's name joined
    // with single blanks. Windows: the command line as the system keeps it (GetCommandLineW),
    // split into words as the C runtime splits it and joined as on POSIX, in code page 437
    // bytes; the configuration file named by it is opened by the system's own text.
    NativeHost(int argc, char** argv);
    ~NativeHost();
    NativeHost(const NativeHost&) = delete;
    NativeHost& operator=(const NativeHost&) = delete;

    const std::string& argumentText() const { return argumentText_; }
    // The system's ways of the command line: /? is help on Windows.
    CommandLineStyle commandLineStyle() const { return style_; }
    FileSystem& files() { return *files_; }
    Terminal terminal();

  private:
    // The platform's objects that play the terminal's roles, defined by each platform.
    struct TerminalParts;

    std::string argumentText_;
    CommandLineStyle style_ = CommandLineStyle::Posix;
    std::unique_ptr<FileSystem> files_;
    std::unique_ptr<TerminalParts> terminal_;
};

// The host's own file system, as a real run uses it.
std::unique_ptr<FileSystem> makeNativeFileSystem();

}  // namespace quenlo
