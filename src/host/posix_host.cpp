#include "host/native_host.h"
#include "host/posix_file_system.h"
#include "host/posix_process.h"
#include "host/posix_terminal.h"

namespace quenlo {

struct NativeHost::Parts {
    std::string argumentText;
    PosixFileSystem files;
    PosixTerminal terminal;
};

NativeHost::NativeHost(int argc, char** argv) {
    // Before any file is opened: closed standard descriptors on /dev/null, SIGPIPE and
    // SIGXFSZ ignored.
    preparePosixProcess();
    parts_ = std::make_unique<Parts>();
    for (int i = 1; i < argc; ++i) {
        if (i > 1) parts_->argumentText += ' ';
        parts_->argumentText += argv[i];
    }
}

NativeHost::~NativeHost() = default;

const std::string& NativeHost::argumentText() const {
    return parts_->argumentText;
}

FileSystem& NativeHost::files() {
    return parts_->files;
}

Terminal& NativeHost::terminal() {
    return parts_->terminal;
}

std::unique_ptr<FileSystem> makeNativeFileSystem() {
    return std::make_unique<PosixFileSystem>();
}

}  // namespace quenlo
