// SPDX-License-Identifier: MIT
#include "host/windows/cell_console.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "host/windows/console.h"
#include "host/windows/streams.h"

namespace quenlo {

// The answer is found once and kept in virtualTerminal: the output mode is tried with
// virtual-terminal processing added, then outMode is put straight back whichever way that went.
// False as well when standard output is no console.
bool showsCellsOnly() {
    Console& c = console();
    if (!c.outConsole) return false;
    if (c.virtualTerminal < 0) {
        const std::lock_guard<std::timed_mutex> lock(c.output);
        c.virtualTerminal =
            ::SetConsoleMode(c.out, c.outMode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ? 1 : 0;
        ::SetConsoleMode(c.out, c.outMode);
    }
    return c.virtualTerminal == 0;
}

void WindowsCellConsole::showCells(std::span<const ConsoleCell> cells) {
    Console& c = console();
    if (!c.outConsole) return;
    constexpr SHORT kWidth = 80;
    constexpr SHORT kHeight = 25;
    const bool colour = colourWanted();
    std::vector<CHAR_INFO> buffer(static_cast<std::size_t>(kWidth) * kHeight);
    // Cells past the 2000th are ignored; when fewer are given, the rest of the buffer stays
    // zeroed.
    for (std::size_t i = 0; i < buffer.size() && i < cells.size(); ++i) {
        buffer[i].Char.UnicodeChar = static_cast<WCHAR>(cells[i].character);
        buffer[i].Attributes = colour ? cells[i].attribute : c.attribute;
    }
    const std::optional<SMALL_RECT> window = windowOf(c.out);
    if (!window) return;
    // Both corners are inclusive, hence the - 1: a window at Left 0, Top 10 gets columns 0 to 79
    // and rows 10 to 34.
    SMALL_RECT region{window->Left, window->Top, static_cast<SHORT>(window->Left + kWidth - 1),
                      static_cast<SHORT>(window->Top + kHeight - 1)};
    const std::lock_guard<std::timed_mutex> lock(c.output);
    ::WriteConsoleOutputW(c.out, buffer.data(), COORD{kWidth, kHeight}, COORD{0, 0}, &region);
}

void WindowsCellConsole::placeCursor(CellPlace at, std::uint8_t attribute) {
    Console& c = console();
    if (!c.outConsole) return;
    const std::optional<SMALL_RECT> window = windowOf(c.out);
    if (!window) return;
    // Places count from 1, buffer coordinates from 0: row 25 with Top 10 is buffer row 34. A row
    // of 30 is clamped to the same one.
    const COORD where{static_cast<SHORT>(window->Left + std::clamp(at.column, 1, 80) - 1),
                      static_cast<SHORT>(window->Top + std::clamp(at.row, 1, 25) - 1)};
    const std::lock_guard<std::timed_mutex> lock(c.output);
    ::SetConsoleCursorPosition(c.out, where);
    if (colourWanted()) {
        // Once set, the flag survives a later call that fails, so that handBack still restores the
        // attribute.
        c.attributeChanged = ::SetConsoleTextAttribute(c.out, attribute) != 0 || c.attributeChanged;
    }
}

}  // namespace quenlo
