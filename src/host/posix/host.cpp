// SPDX-License-Identifier: MIT
#include "host/command_line.h"
#include "host/native_host.h"
#include "host/posix/file_system.h"
#include "host/posix/process.h"
#include "host/posix/terminal.h"

namespace quenlo {

NativeHost::NativeHost(int argc, char** argv) {
    // Before any file is opened: closed standard descriptors on /dev/null, SIGPIPE and
    // SIGXFSZ ignored.
    preparePosixProcess();
    files_ = std::make_unique<PosixFileSystem>();
    auto terminal = std::make_unique<PosixTerminal>();
    control_ = terminal.get();
    streams_ = std::move(terminal);
    colour_ = colourWanted();
    argumentText_ = joinedWords(argc, argv);
}

std::unique_ptr<FileSystem> makeNativeFileSystem() {
    return std::make_unique<PosixFileSystem>();
}

}  // namespace quenlo
