#include <windows.h>

#include <cwchar>
#include <string>

#include "base/code_page_437.h"
#include "host/native_host.h"
#include "host/windows_command_line.h"
#include "host/windows_file_system.h"
#include "host/windows_terminal.h"

namespace quenlo {

struct NativeHost::Parts {
    std::string argumentText;
    WindowsFileSystem files;
    WindowsTerminal terminal;
};

NativeHost::NativeHost(int /*argc*/, char** /*argv*/) : parts_(std::make_unique<Parts>()) {
    // The command line as the system keeps it: the C runtime's words would have lost the
    // blanks and quotes as typed, and their characters outside the ANSI code page.
    const wchar_t* line = ::GetCommandLineW();
    const std::u16string whole(line, line + std::wcslen(line));
    parts_->argumentText = utf16ToCodePage437(argumentsAfterProgramName(whole));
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
    return std::make_unique<WindowsFileSystem>();
}

}  // namespace quenlo
