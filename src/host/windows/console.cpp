// SPDX-License-Identifier: MIT
#include "host/windows/console.h"

namespace quenlo {

namespace {

// GetConsoleMode succeeds only on a console's handle, so a stream redirected to a file or a pipe
// gives false.
bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return validHandle(handle) && ::GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

Console& console() {
    // Built at the first call, and only once even when two threads arrive together: the control
    // handler's thread and the run see the same state.
    static Console instance;
    return instance;
}

void takeConsole() {
    Console& c = console();
    const std::lock_guard<std::timed_mutex> lock(c.output);
    c.in = ::GetStdHandle(STD_INPUT_HANDLE);
    c.out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    c.err = ::GetStdHandle(STD_ERROR_HANDLE);
    c.inConsole = isConsole(c.in);
    c.outConsole = isConsole(c.out);
    c.errConsole = isConsole(c.err);
    if (c.outConsole) {
        ::GetConsoleMode(c.out, &c.outMode);
        c.outputCodePage = ::GetConsoleOutputCP();
        ::GetConsoleCursorInfo(c.out, &c.cursorInfo);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        // When the query fails, the attribute keeps its default of 0x07.
        if (::GetConsoleScreenBufferInfo(c.out, &info) != 0) c.attribute = info.wAttributes;
        // The size takeEvents compares with, so that only a change after the start is reported as
        // resized.
        c.size = windowSize(c.out);
    }
    if (c.inConsole) ::GetConsoleMode(c.in, &c.inMode);
}

bool validHandle(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

std::optional<SMALL_RECT> windowOf(HANDLE out) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(out, &info) == 0) return std::nullopt;
    return info.srWindow;
}

TerminalSize windowSize(HANDLE out) {
    const std::optional<SMALL_RECT> window = windowOf(out);
    if (!window) return TerminalSize{};
    // The window's edges are inclusive: Top 10 and Bottom 34 make 25 rows.
    const int rows = window->Bottom - window->Top + 1;
    const int columns = window->Right - window->Left + 1;
    if (rows < 1 || columns < 1) return TerminalSize{};
    return TerminalSize{rows, columns};
}

}  // namespace quenlo
