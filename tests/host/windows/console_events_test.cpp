// SPDX-License-Identifier: MIT
// The console's control events. Wine produces only Ctrl-C, which the terminal suite sends in a
// tmux pane: Ctrl-Break, closing the console and the end of the session are given to the
// handler directly here.
#include "host/windows/console_events.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "host/windows/host.h"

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
    WindowsTerminal host;
    host.events.setInterruptHandling(InterruptHandling::Record);
    // A look with nothing happened reports nothing: no interrupt, and no resize to redraw for.
    const TerminalEvents quiet = host.events.takeEvents();
    EXPECT_EQ(quiet.interruptStatus, 0);
    EXPECT_FALSE(quiet.resized);
    EXPECT_FALSE(quiet.resumed);
    EXPECT_TRUE(handleControlEvent(CTRL_BREAK_EVENT));
    EXPECT_EQ(host.events.takeEvents().interruptStatus, 130);
    // It stays, and a later look sees it too.
    EXPECT_EQ(host.events.takeEvents().interruptStatus, 130);
}

// The same request sent twice is met as one; only an event a noticeable time after the first
// is a second request, which ends the process at once with the first one's status.
TEST(WindowsConsoleEvents, ASecondRequestEndsAtOnceWithTheFirstOnesStatus) {
    EXPECT_EXIT(
        {
            WindowsTerminal host;
            host.events.setInterruptHandling(InterruptHandling::Record);
            handleControlEvent(CTRL_C_EVENT);
            const ULONGLONG first = ::GetTickCount64();
            if (handleControlEvent(CTRL_C_EVENT) && handleControlEvent(CTRL_BREAK_EVENT)) {
                std::fputs("met as one\n", stderr);
                std::fflush(stderr);  // the end at once flushes nothing
            }
            while (::GetTickCount64() - first < kSameRequestMillis) ::Sleep(10);
            handleControlEvent(CTRL_BREAK_EVENT);
            std::this_thread::sleep_for(10s);  // not reached
        },
        ::testing::ExitedWithCode(130), "met as one");
}

TEST(WindowsConsoleEvents, BeforeAndAfterTheWalkAnEventEndsAtOnce) {
    EXPECT_EXIT(
        {
            WindowsTerminal host;
            host.events.setInterruptHandling(InterruptHandling::EndAtOnce);
            handleControlEvent(CTRL_CLOSE_EVENT);
            std::this_thread::sleep_for(10s);
        },
        ::testing::ExitedWithCode(129), "");
    EXPECT_EXIT(
        {
            WindowsTerminal host;
            host.events.setInterruptHandling(InterruptHandling::EndAtOnce);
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
            WindowsTerminal host;
            host.events.setInterruptHandling(InterruptHandling::Record);
            std::thread([] { handleControlEvent(CTRL_CLOSE_EVENT); }).detach();
            while (host.events.takeEvents().interruptStatus == 0) std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(200ms);  // the handler still waits: no end yet
            std::exit(host.events.takeEvents().interruptStatus);
        },
        ::testing::ExitedWithCode(129), "");
}

}  // namespace
}  // namespace quenlo::test
