#include "host/native_host.h"
#include "host/posix_file_system.h"
#include "host/posix_process.h"
#include "host/posix_terminal.h"

namespace quenlo {

NativeHost::NativeHost(int argc, char** argv) {
    // Before any file is opened: closed standard descriptors on /dev/null, SIGPIPE and
    // SIGXFSZ ignored.
    preparePosixProcess();
    files_ = std::make_unique<PosixFileSystem>();
    terminal_ = std::make_unique<PosixTerminal>();
    for (int i = 1; i < argc; ++i) {
        if (i > 1) argumentText_ += ' ';
        argumentText_ += argv[i];
    }
}

std::unique_ptr<FileSystem> makeNativeFileSystem() {
    return std::make_unique<PosixFileSystem>();
}

}  // namespace quenlo
