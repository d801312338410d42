// SPDX-License-Identifier: MIT
#include "host/windows/host.h"

#include <windows.h>

#include <cwchar>
#include <string>
#include <utility>

#include "host/command_line.h"
#include "host/native_host.h"
#include "host/windows/file_system.h"

namespace quenlo {

struct NativeHost::TerminalParts {
    WindowsTerminal terminal;
};

NativeHost::NativeHost(int /*argc*/, char** /*argv*/) {
    terminal_ = std::make_unique<TerminalParts>();
    // The command line as the system keeps it, split here by the C runtime's rules: main's
    // words are in the ANSI code page, which lacks most characters a name may hold. The
    // configuration file is opened by the system's own text of its name.
    const wchar_t* line = ::GetCommandLineW();
    const std::u16string whole(line, line + std::wcslen(line));
    CommandLineName argument(windowsArgumentText(whole));
    argumentText_ = argument.text();
    files_ = std::make_unique<WindowsFileSystem>(std::move(argument));
    style_ = CommandLineStyle::Windows;
}

NativeHost::~NativeHost() = default;

Terminal NativeHost::terminal() {
    return terminal_->terminal.terminal();
}

std::unique_ptr<FileSystem> makeNativeFileSystem() {
    return std::make_unique<WindowsFileSystem>();
}

}  // namespace quenlo
