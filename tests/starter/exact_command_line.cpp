// SPDX-License-Identifier: MIT
// Starts a Windows program with a command line exactly as given: the program's name as the
// user typed it, blanks and tabs at the end, quotes where no word of Wine's puts them. Wine
// builds the command line of a program it starts from its words, each quoted as needed, so a
// batch file's line such as `quenlo.exe --help ` cannot come from there. The whole-run tests
// of the Linux test program start this under Wine for such lines (see
// support/program_under_test.h).
//
// QUENLO_START_PROGRAM names the program, QUENLO_START_COMMAND_LINE is its whole command line;
// both are taken out of the environment the program gets. It inherits the standard handles,
// and its exit status is this program's. 127 when it cannot be started.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kNotStarted = 127;

// The environment variable `name`, which is then removed; false when it is not set.
bool takeVariable(const wchar_t* name, std::wstring& value) {
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return false;
    value.resize(size);
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
    value.resize(length);
    ::SetEnvironmentVariableW(name, nullptr);
    return true;
}

}  // namespace

int main() {
    std::wstring program;
    std::wstring commandLine;
    if (!takeVariable(L"QUENLO_START_PROGRAM", program) ||
        !takeVariable(L"QUENLO_START_COMMAND_LINE", commandLine)) {
        std::fputs(
            "exact_command_line: QUENLO_START_PROGRAM and QUENLO_START_COMMAND_LINE "
            "name the program and its command line\n",
            stderr);
        return kNotStarted;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                         nullptr, &startup, &started) == 0) {
        std::fprintf(stderr, "exact_command_line: the program cannot be started (error %lu)\n",
                     ::GetLastError());
        return kNotStarted;
    }
    ::CloseHandle(started.hThread);
    ::WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = kNotStarted;
    ::GetExitCodeProcess(started.hProcess, &status);
    ::CloseHandle(started.hProcess);
    return static_cast<int>(status);
}
