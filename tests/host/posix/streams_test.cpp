// SPDX-License-Identifier: MIT
// The standard streams: which are terminals, colours, and writes that fail or go to a full
// non-blocking pipe.
#include "host/posix/streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "host/posix/process.h"
#include "support/forked_child.h"

namespace quenlo {
namespace {

using test::Child;
using test::exitStatus;
using test::Pty;

TEST(PosixTerminal, FailedWritesTellAFullDeviceFromOtherFailures) {
    struct Case {
        const char* what;
        bool closedPipe;  // else /dev/full
        OutputOutcome outcome;
        const char* reason;
    };
    const Case cases[] = {
        {"a pipe without reader", true, OutputOutcome::Failed, "Broken pipe"},
        {"a full device", false, OutputOutcome::Full, "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Child child([&c](PosixTerminal& host) {
            preparePosixProcess(
                systemCalls());  // a write to a closed pipe must not end the process
            int fd = -1;
            if (c.closedPipe) {
                int fds[2];
                if (::pipe(fds) != 0) ::_exit(98);
                ::close(fds[0]);
                fd = fds[1];
            } else {
                fd = ::open("/dev/full", O_WRONLY);
            }
            ::dup2(fd, STDOUT_FILENO);
            const OutputResult result = host.streams.writeStdout("some bytes");
            Child::tell(std::to_string(static_cast<int>(result.outcome)) + " " + result.reason);
        });
        EXPECT_EQ(child.readAll(), std::to_string(static_cast<int>(c.outcome)) + " " + c.reason);
        EXPECT_EQ(exitStatus(child.wait()), 0);
    }
}

TEST(PosixTerminal, LargeWritesArriveWholeThroughAFullNonBlockingPipe) {
    std::string big;
    for (int i = 0; i < 300000; ++i) big += static_cast<char>('a' + i % 26);
    Child child([&big](PosixTerminal& host) {
        // More than a pipe holds, without blocking: partial writes and "try again" on the way.
        ::fcntl(STDOUT_FILENO, F_SETFL, ::fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
        const bool whole = host.streams.writeStdout(big).outcome == OutputOutcome::Written;
        (void)host.streams.writeStdout("");
        (void)host.streams.writeStdout(whole ? "end" : "failed");
    });
    EXPECT_EQ(child.readAll(), big + "end");
    EXPECT_EQ(exitStatus(child.wait()), 0);
}

// The console is the terminal whatever TERM says; only one with a usable TERM is drawn on.
TEST(PosixTerminal, OnlyATerminalWithAUsableTermIsDrawnOn) {
    struct Case {
        const char* term;  // nullptr: not set
        bool onPty;
        bool drawn;
    };
    const Case cases[] = {
        {"xterm-256color", true, true}, {nullptr, true, false},
        {"dumb", true, false},          {"", true, false},
        {"xterm", false, false},        {"v", true, true},  // a name of one letter is a name
    };
    auto answer = [](PosixTerminal& host) {
        return std::string(host.streams.stdoutIsDrawable() ? "drawn" : "not drawn") +
               (host.streams.stdoutIsConsole() ? ", console" : ", no console");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term ? c.term : "(unset)");
        Pty pty;
        ASSERT_GE(pty.slave, 0);
        Child child(
            [&c, &answer](PosixTerminal& host) {
                if (c.term == nullptr) {
                    ::unsetenv("TERM");
                } else {
                    ::setenv("TERM", c.term, 1);
                }
                Child::tell(answer(host));
            },
            c.onPty ? pty.slave : -1);
        EXPECT_EQ(child.readAll(), std::string(c.drawn ? "drawn" : "not drawn") +
                                       (c.onPty ? ", console" : ", no console"));
        EXPECT_EQ(exitStatus(child.wait()), 0);
    }
}

TEST(PosixTerminal, ColourUnlessNoColorIsSetAndNotEmpty) {
    const char* old = ::getenv("NO_COLOR");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    struct Case {
        const char* value;  // nullptr: not set
        bool colour;
    };
    for (const Case& c :
         {Case{nullptr, true}, Case{"", true}, Case{"1", false}, Case{"no", false}}) {
        if (c.value == nullptr) {
            ::unsetenv("NO_COLOR");
        } else {
            ::setenv("NO_COLOR", c.value, 1);
        }
        EXPECT_EQ(colourWanted(), c.colour) << (c.value ? c.value : "(unset)");
    }
    if (saved) {
        ::setenv("NO_COLOR", saved->c_str(), 1);
    } else {
        ::unsetenv("NO_COLOR");
    }
}

// Standard error on a terminal whose output is stopped (Ctrl-S) and full: the line goes
// through a descriptor of the terminal's own that never blocks, and is given up after a
// moment, so that the end of the run is not held up.
TEST(PosixTerminal, ALineToATerminalThatTakesNothingDoesNotHoldUpTheEnd) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    ASSERT_EQ(::tcflow(pty.slave, TCOOFF), 0);  // as after Ctrl-S
    const int slave = pty.slave;
    Child child([slave](PosixTerminal& host) {
        ::dup2(slave, STDERR_FILENO);
        // Far more than the terminal holds.
        host.streams.writeStderr(std::string(1 << 20, 'e') + "\n");
        Child::tell("returned|");
    });
    EXPECT_EQ(child.readAll(), "returned|");
    EXPECT_EQ(exitStatus(child.wait()), 0);
    ::tcflow(pty.slave, TCOON);
}

}  // namespace
}  // namespace quenlo
