// SPDX-License-Identifier: MIT
// The console's control events and its cell output. Wine produces only Ctrl-C, which the
// terminal suite sends in a tmux pane: Ctrl-Break, closing the console and the end of the
// session are given to the handler directly here.
#include "host/windows/terminal.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>
#include <vector>

namespace quenlo::test {
namespace {

using namespace std::chrono_literals;

TEST(WindowsConsoleEvents, EachEventAsksForTheStatusOfItsSignal) {
    EXPECT_EQ(interruptStatusOfControlEvent(CTRL_C_EVENT), 130);
    EXPECT_EQ(interruptStatusOfControlEvent(CTRL_BREAK_EVENT), 130);
    EXPECT_EQ(interruptStatusOfControlEvent(CTRL_CLOSE_EVENT), 129);
    EXPECT_EQ(interruptStatusOfControlEvent(CTRL_LOGOFF_EVENT), 143);
    EXPECT_EQ(interruptStatusOfControlEvent(CTRL_SHUTDOWN_EVENT), 143);
    EXPECT_EQ(interruptStatusOfControlEvent(7), 0);
    EXPECT_FALSE(handleControlEvent(7));  // left to the next handler
}

// Every test below runs in a process of its own (death tests start one): the first
// interrupt stays recorded for the rest of a process.

TEST(WindowsConsoleEvents, CtrlBreakDuringTheWalkIsRecordedForTheRun) {
    WindowsTerminal terminal;
    terminal.setInterruptHandling(InterruptHandling::Record);
    EXPECT_EQ(terminal.takeEvents().interruptStatus, 0);
    EXPECT_TRUE(handleControlEvent(CTRL_BREAK_EVENT));
    EXPECT_EQ(terminal.takeEvents().interruptStatus, 130);
    // It stays, and a later look sees it too.
    EXPECT_EQ(terminal.takeEvents().interruptStatus, 130);
}

TEST(WindowsConsoleEvents, ASecondEventEndsAtOnceWithTheFirstOnesStatus) {
    EXPECT_EXIT(
        {
            WindowsTerminal terminal;
            terminal.setInterruptHandling(InterruptHandling::Record);
            handleControlEvent(CTRL_C_EVENT);
            handleControlEvent(CTRL_BREAK_EVENT);
            std::this_thread::sleep_for(10s);  // not reached
        },
        ::testing::ExitedWithCode(130), "");
}

TEST(WindowsConsoleEvents, BeforeAndAfterTheWalkAnEventEndsAtOnce) {
    EXPECT_EXIT(
        {
            WindowsTerminal terminal;
            terminal.setInterruptHandling(InterruptHandling::EndAtOnce);
            handleControlEvent(CTRL_CLOSE_EVENT);
            std::this_thread::sleep_for(10s);
        },
        ::testing::ExitedWithCode(129), "");
    EXPECT_EXIT(
        {
            WindowsTerminal terminal;
            terminal.setInterruptHandling(InterruptHandling::EndAtOnce);
            handleControlEvent(CTRL_BREAK_EVENT);
            std::this_thread::sleep_for(10s);
        },
        ::testing::ExitedWithCode(130), "");
}

TEST(WindowsConsoleEvents, ClosingTheConsoleDuringTheWalkWaitsForTheRunsEnd) {
    // Returning from the handler would end the process: it records the event and waits, so
    // that the run completes its data file and ends by itself with 129.
    EXPECT_EXIT(
        {
            WindowsTerminal terminal;
            terminal.setInterruptHandling(InterruptHandling::Record);
            std::thread([] { handleControlEvent(CTRL_CLOSE_EVENT); }).detach();
            while (terminal.takeEvents().interruptStatus == 0) std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(200ms);  // the handler still waits: no end yet
            std::exit(terminal.takeEvents().interruptStatus);
        },
        ::testing::ExitedWithCode(129), "");
}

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
    WindowsTerminal terminal;
    ASSERT_TRUE(terminal.stdoutIsTerminal());
    terminal.showCells(cells);
    terminal.placeCursor({13, 5}, 0x1E);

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
    terminal.endLive();
    ASSERT_NE(::GetConsoleScreenBufferInfo(out, &info), 0);
    EXPECT_EQ(info.wAttributes, before.wAttributes);
}

}  // namespace
}  // namespace quenlo::test
