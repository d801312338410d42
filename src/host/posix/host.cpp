// SPDX-License-Identifier: MIT
#include "host/posix/host.h"

#include "host/command_line.h"
#include "host/native_host.h"
#include "host/posix/file_system.h"
#include "host/posix/process.h"

namespace quenlo {

struct NativeHost::TerminalParts {
    PosixTerminal terminal;
};

NativeHost::NativeHost(int argc, char** argv) {
    // Before any file is opened: closed standard descriptors on /dev/null, SIGPIPE and
    // SIGXFSZ ignored.
    preparePosixProcess(systemCalls());
    files_ = std::make_unique<PosixFileSystem>();
    terminal_ = std::make_unique<TerminalParts>();
    argumentText_ = joinedWords(argc, argv);
}

NativeHost::~NativeHost() = default;

Terminal NativeHost::terminal() {
    return terminal_->terminal.terminal();
}

std::unique_ptr<FileSystem> makeNativeFileSystem() {
    return std::make_unique<PosixFileSystem>();
}

}  // namespace quenlo
