// SPDX-License-Identifier: MIT
#include "host/windows/streams.h"

#include <windows.h>

#include <mutex>
#include <string>

#include "host/windows/console.h"
#include "host/windows/failure.h"
#include "host/windows/io.h"
#include "host/windows/live_output.h"

namespace quenlo {

bool WindowsStreams::stdoutIsDrawable() {
    return stdoutIsConsole();
}

bool WindowsStreams::stdoutIsConsole() {
    return console().outConsole;
}

bool WindowsStreams::stdinIsTerminal() {
    return console().inConsole;
}

bool WindowsStreams::stderrIsTerminal() {
    return console().errConsole;
}

OutputResult WindowsStreams::writeStdout(std::string_view bytes) {
    Console& c = console();
    // A missing standard output takes everything, as /dev/null does for a closed one on POSIX.
    if (!validHandle(c.out)) return {};
    DWORD error = ERROR_SUCCESS;
    {
        const std::lock_guard<std::timed_mutex> lock(c.output);
        error = c.live ? writeLive(c, bytes) : writeAll(c.out, bytes).error;
    }
    if (error == ERROR_SUCCESS) return {};
    const bool full = failureFromWindowsError(error) == HostFailure::DiskFull;
    return {full ? OutputOutcome::Full : OutputOutcome::Failed, windowsErrorText(error)};
}

void WindowsStreams::writeStderr(std::string_view bytes) {
    Console& c = console();
    if (!validHandle(c.err)) return;
    if (!c.errConsole) {
        writeAll(c.err, bytes);
        return;
    }
    // The line is UTF-8, as it is in a file or a pipe: the console is given its characters.
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (length <= 0) return;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                          length);
    DWORD written = 0;
    ::WriteConsoleW(c.err, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

bool colourWanted() {
    wchar_t value[2] = {};
    // Set to anything but the empty text: no colours.
    return ::GetEnvironmentVariableW(L"NO_COLOR", value, 2) == 0;
}

}  // namespace quenlo
