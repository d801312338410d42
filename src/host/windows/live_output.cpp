// SPDX-License-Identifier: MIT
#include "host/windows/live_output.h"

#include <algorithm>
#include <string>
#include <utility>

#include "host/windows/console_events.h"
#include "host/windows/console_modes.h"
#include "host/windows/io.h"

namespace quenlo {

// Wine's console moves the terminal's cursor by relative moves from where it believes it is:
// at the end of the text it last sent, on the row of its own cursor. So the terminal's cursor
// is first put exactly there: a carriage return (the console's column 0), then a move to its
// own row and to the column just after the move's own bytes. On a real console this is a
// move like any other.
void placeConsoleCursor(Console& c, CellPlace at) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(c.out, &info) == 0) return;
    const int row = std::max(info.dwCursorPosition.Y - info.srWindow.Top + 1, 1);
    const std::string prefix = "\x1b[" + std::to_string(row) + ";H";
    // The move "ESC[row;NH" is prefix.size() + 1 bytes long with a one-digit N.
    const std::string move =
        "\x1b[" + std::to_string(row) + ";" + std::to_string(prefix.size() + 2) + "H";
    writeAll(c.out, "\r" + move);
    const COORD where{static_cast<SHORT>(info.srWindow.Left + at.column - 1),
                      static_cast<SHORT>(info.srWindow.Top + at.row - 1)};
    ::SetConsoleCursorPosition(c.out, where);
}

DWORD writeLive(Console& c, std::string_view bytes, Yield yield) {
    for (const ConsolePiece& piece : c.pieces.cut(bytes)) {
        if (yield == Yield::ToInterrupt && c.ending.load()) return ERROR_SUCCESS;
        if (piece.kind == ConsolePiece::Kind::Scroll) {
            placeConsoleCursor(c, piece.at);
            if (const DWORD error = writeAll(c.out, "\n\r").error; error != ERROR_SUCCESS) {
                return error;
            }
            continue;
        }
        if (const DWORD error = writeAll(c.out, piece.bytes).error; error != ERROR_SUCCESS) {
            return error;
        }
    }
    return ERROR_SUCCESS;
}

TerminalSize WindowsLiveConsole::size() {
    Console& c = console();
    if (!c.outConsole) return TerminalSize{};
    c.size = windowSize(c.out);
    c.sizeLooked = ::GetTickCount64();
    return c.size;
}

void WindowsLiveConsole::beginLive() {
    Console& c = console();
    installControlHandler(c);
    if (!c.outConsole) return;
    const std::lock_guard<std::timed_mutex> lock(c.output);
    setLiveModes(c);
    const TerminalSize size = windowSize(c.out);
    c.pieces = ConsolePieces(size.rows, size.columns);
    c.live = true;
    // Keys typed during the run are not echoed into the screen. Wine's console takes the
    // terminal over (no echo of its own, Ctrl-C read as a key) only once the program looks at
    // its input; before that the terminal itself would echo a Ctrl-C as "^C".
    if (quietInput(c)) {
        INPUT_RECORD record{};
        DWORD count = 0;
        ::PeekConsoleInputW(c.in, &record, 1, &count);
    }
}

void WindowsLiveConsole::endLive() {
    Console& c = console();
    const std::lock_guard<std::timed_mutex> lock(c.output);
    handBack(c);
}

void WindowsLiveConsole::setRestore(std::string_view bytes) {
    Console& c = console();
    const std::lock_guard<std::timed_mutex> lock(c.output);
    c.restore.assign(bytes);
}

std::thread WindowsLiveConsole::startThread(std::function<void()> body) {
    return std::thread(std::move(body));
}

}  // namespace quenlo
