// SPDX-License-Identifier: MIT
// The cell output of a console without virtual-terminal processing.
#include "host/windows/cell_console.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "host/windows/host.h"

namespace quenlo::test {
namespace {

// The cell output of a console without virtual-terminal processing, called directly. It needs
// a console: the terminal suite runs this test in a tmux pane under Wine.
TEST(WindowsConsoleCells, TheScreenGoesToTheWindowInItsColoursAndTheAttributeComesBack) {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO before{};
    if (::GetConsoleScreenBufferInfo(out, &before) == 0) {
        GTEST_SKIP() << "standard output is no console (the terminal suite runs this test in one)";
    }
    // Row r holds the letter 'A' + r in the attribute r * 9 + 1 (blue, green, ... on colours),
    // its last column a box-drawing character.
    std::vector<ConsoleCell> cells(80 * 25);
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            ConsoleCell& cell = cells[static_cast<std::size_t>(row * 80 + column)];
            cell.character = column == 79 ? u'\u2551' : static_cast<char16_t>(u'A' + row);
            cell.attribute = static_cast<std::uint8_t>((row * 9 + 1) & 0x7F);
        }
    }
    WindowsTerminal host;
    ASSERT_TRUE(host.streams.stdoutIsDrawable());
    host.cells.showCells(cells);
    host.cells.placeCursor({13, 5}, 0x1E);

    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_NE(::GetConsoleScreenBufferInfo(out, &info), 0);
    const SMALL_RECT window = info.srWindow;
    EXPECT_EQ(info.dwCursorPosition.X, window.Left + 4);
    EXPECT_EQ(info.dwCursorPosition.Y, window.Top + 12);
    EXPECT_EQ(info.wAttributes, 0x1E);
    std::vector<CHAR_INFO> shown(80 * 25);
    SMALL_RECT region{window.Left, window.Top, static_cast<SHORT>(window.Left + 79),
                      static_cast<SHORT>(window.Top + 24)};
    ASSERT_NE(::ReadConsoleOutputW(out, shown.data(), COORD{80, 25}, COORD{0, 0}, &region), 0);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        ASSERT_EQ(shown[i].Char.UnicodeChar, static_cast<WCHAR>(cells[i].character)) << i;
        ASSERT_EQ(shown[i].Attributes & 0xFF, cells[i].attribute) << i;
    }
    // Handed back: the console's own attribute for what the shell writes next.
    host.live.endLive();
    ASSERT_NE(::GetConsoleScreenBufferInfo(out, &info), 0);
    EXPECT_EQ(info.wAttributes, before.wAttributes);
}

}  // namespace
}  // namespace quenlo::test
