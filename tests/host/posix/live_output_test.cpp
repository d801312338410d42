// SPDX-License-Identifier: MIT
// Live drawing on a terminal: its span, the writes of frames and what they give up on, the
// output queued for the terminal, its size.
#include "host/posix/live_output.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "support/forked_child.h"
#include "support/scripted_calls.h"

namespace quenlo {
namespace {

using namespace std::chrono_literals;
using test::Child;
using test::kRestore;
using test::Pty;
using test::sameModes;

// Live drawing begun in the foreground is no return to it; after the end a continue sets no
// modes again.
TEST(PosixTerminal, LiveDrawingInTheForegroundIsNoResumeAndEndsForGood) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    const struct termios original = pty.modes();
    Child child(
        [](PosixTerminal& host) {
            host.events.setInterruptHandling(InterruptHandling::Record);
            host.live.beginLive();
            // Past the interval at which the run looks whether it has the terminal again.
            std::this_thread::sleep_for(60ms);
            Child::tell(host.events.takeEvents().resumed ? "resumed|" : "live|");
            host.live.endLive();
            ::raise(SIGCONT);
            Child::tell("continued|");
            ::pause();
        },
        pty.slave);
    EXPECT_EQ(child.read(5), "live|");
    EXPECT_EQ(child.read(10), "continued|");
    EXPECT_TRUE(sameModes(pty.modes(), original));
}

// The restore bytes at the end of live drawing: only when the last frame did not reach the
// terminal, which then holds the restore bytes of the frame before it.
TEST(PosixTerminal, TheEndOfLiveDrawingRestoresOnlyAfterAFrameThatDidNotArrive) {
    struct Case {
        const char* what;
        std::size_t frame;  // bytes of the last frame
        bool reaches;       // the terminal takes it
    };
    for (const Case& c : {Case{"a frame that arrived", 100, true},
                          Case{"a frame the terminal did not take", 1 << 20, false}}) {
        SCOPED_TRACE(c.what);
        Pty pty;
        ASSERT_GE(pty.slave, 0);
        Child child(
            [&c](PosixTerminal& host) {
                host.events.setInterruptHandling(InterruptHandling::Record);
                host.live.beginLive();
                host.live.setRestore(kRestore);
                const OutputResult sent = host.streams.writeStdout(std::string(c.frame, 'f'));
                Child::tell(sent.outcome == OutputOutcome::Written ? "written|" : "withheld|");
                host.live.endLive();
                Child::tell("ended|");
                ::pause();
            },
            pty.slave);
        // Nothing is read from the terminal until the child has ended live drawing.
        EXPECT_EQ(child.read(c.reaches ? 8 : 9), c.reaches ? "written|" : "withheld|");
        EXPECT_EQ(child.read(6), "ended|");
        const std::string received = pty.drain();
        if (c.reaches) {
            EXPECT_EQ(received, std::string(c.frame, 'f'));
        } else {
            EXPECT_TRUE(received.ends_with(kRestore)) << received.size() << " bytes";
        }
    }
}

// What was written to the terminal and is still queued for it is thrown away only while
// drawing live; a write that found no room then finds it.
TEST(PosixTerminal, QueuedOutputIsThrownAwayOnlyWhileDrawingLive) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    Child child(
        [](PosixTerminal& host) {
            Child::tell(host.live.discard() ? "thrown|" : "kept|");
            host.events.setInterruptHandling(InterruptHandling::Record);
            host.live.beginLive();
            // More than the terminal's queue holds, while nothing reads the terminal.
            const OutputResult frame = host.streams.writeStdout(std::string(1 << 20, 'f'));
            Child::tell(frame.outcome == OutputOutcome::Withheld ? "withheld|" : "written|");
            Child::tell(host.live.discard() ? "thrown|" : "kept|");
            const OutputResult last = host.streams.writeStdout("final");
            Child::tell(last.outcome == OutputOutcome::Written ? "written|" : "withheld|");
            host.live.endLive();
            Child::tell(host.live.discard() ? "thrown|" : "kept|");
            ::pause();
        },
        pty.slave);
    EXPECT_EQ(child.read(5), "kept|");
    EXPECT_EQ(child.read(9), "withheld|");
    EXPECT_EQ(child.read(7), "thrown|");
    EXPECT_EQ(child.read(8), "written|");
    EXPECT_EQ(child.read(5), "kept|");
    const std::string received = pty.drain();
    EXPECT_TRUE(received.ends_with("final")) << received.size() << " bytes";
}

// A live write gives the rest of its bytes up, and says why: the process is in the background
// (the terminal is the shell's), it was stopped meanwhile and has not the terminal back, or
// the terminal took nothing for a quarter of a second. Nothing of it reaches a terminal that
// is not the process's.
TEST(PosixTerminal, ALiveWriteThatGivesUpSaysWhy) {
    enum class Then {
        Background,
        StoppedAndContinuedInTheBackground,
        Stalled,
        StalledAtAnEndAnInterruptAskedFor,
    };
    struct Case {
        const char* what;
        Then then;
        std::size_t frame;  // bytes of the frame
        std::string reason;
        bool reaches;  // part of the frame reaches the terminal
    };
    const Case cases[] = {
        {"in the background", Then::Background, 100, "in the background", false},
        {"stopped, then continued in the background", Then::StoppedAndContinuedInTheBackground, 100,
         "stopped", false},
        {"a terminal that takes nothing", Then::Stalled, 1 << 20, "the terminal takes no output",
         true},
        // Only the run's own end waits for a held terminal as long as it takes.
        {"a terminal that takes nothing at an end an interrupt asked for",
         Then::StalledAtAnEndAnInterruptAskedFor, 1 << 20, "the terminal takes no output", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pty pty;
        ASSERT_GE(pty.slave, 0);
        Child child(
            [&c](PosixTerminal&) {
                test::ScriptedCalls calls;
                PosixTerminal host(calls.table());
                host.events.setInterruptHandling(InterruptHandling::Record);
                host.live.beginLive();
                // From here the terminal's foreground group is another's, as after `bg`.
                const auto toTheBackground = [&] {
                    calls.script(test::Call::Tcgetpgrp, {test::answerWith(::getpgrp() + 1)},
                                 test::Then::RepeatLast);
                };
                if (c.then == Then::Background) toTheBackground();
                if (c.then == Then::StalledAtAnEndAnInterruptAskedFor) {
                    ::raise(SIGINT);  // recorded
                    host.live.waitForHeldOutput();
                }
                if (c.then == Then::StoppedAndContinuedInTheBackground) {
                    toTheBackground();
                    Child::tell("stopping|");
                    ::raise(SIGTSTP);
                }
                const OutputResult sent = host.streams.writeStdout(std::string(c.frame, 'f'));
                Child::tell(std::string(sent.outcome == OutputOutcome::Withheld ? "withheld: "
                                                                                : "taken: ") +
                            sent.reason + "|");
                ::pause();
            },
            pty.slave);
        if (c.then == Then::StoppedAndContinuedInTheBackground) {
            EXPECT_EQ(child.read(9), "stopping|");
            const std::optional<int> stopped = child.wait();
            ASSERT_TRUE(stopped && WIFSTOPPED(*stopped));
            ASSERT_EQ(::kill(child.pid(), SIGCONT), 0);
        }
        const std::string told = "withheld: " + c.reason + "|";
        EXPECT_EQ(child.read(told.size()), told);
        EXPECT_EQ(pty.drain().find('f') != std::string::npos, c.reaches);
    }
}

TEST(PosixTerminal, PipeHasTheScreenSize) {
    Child child([](PosixTerminal& host) {
        const TerminalSize size = host.live.size();
        Child::tell(std::to_string(size.rows) + "x" + std::to_string(size.columns));
    });
    EXPECT_EQ(child.readAll(), "25x80");
}

}  // namespace
}  // namespace quenlo
