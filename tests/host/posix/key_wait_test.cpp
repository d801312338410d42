// SPDX-License-Identifier: MIT
// The key wait after a fallback report.
#include "host/posix/key_wait.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "support/forked_child.h"
#include "support/scripted_calls.h"

namespace quenlo {
namespace {

using namespace std::chrono_literals;
using test::Child;
using test::exitStatus;
using test::Pty;
using test::sameModes;

// A key wait on a pseudo-terminal as standard input, standard output elsewhere.
struct KeyWait {
    explicit KeyWait(Pty& terminal) : pty(terminal), original(terminal.modes()) {}

    // In the child: the key wait with the terminal `slave` as standard input, as the run
    // waits after a plain report, once the parent is told it is about to wait.
    static void waitForKeyOn(int slave, PosixTerminal& host) {
        ::dup2(slave, STDIN_FILENO);
        host.events.setInterruptHandling(InterruptHandling::EndAtOnce);
        Child::tell("waiting|");
        host.events.waitForKey();
    }

    // Types a line ahead once the child is about to wait, then waits until the key wait has
    // turned echo and line editing off and thrown the line away.
    ::testing::AssertionResult typedAheadAndWaiting(Child& child) const {
        if (child.read(8) != "waiting|") return ::testing::AssertionFailure() << "no start";
        if (::write(pty.master, "typed ahead\n", 12) != 12) {
            return ::testing::AssertionFailure() << "write failed";
        }
        // A terminal takes its input in a moment of its own: first the line arrives, then
        // the key wait throws it away.
        bool arrived = false;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            int queued = -1;
            if (::ioctl(pty.slave, FIONREAD, &queued) != 0) break;
            arrived = arrived || queued > 0;
            if (arrived && queued == 0 && (pty.modes().c_lflag & (ECHO | ICANON)) == 0) {
                return ::testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(2ms);
        }
        return ::testing::AssertionFailure() << "the key wait did not discard the typed line";
    }

    Pty& pty;
    const struct termios original;
};

TEST(PosixTerminal, TheKeyWaitDiscardsTypedAheadKeysAndReadsOneFreshKeyWithoutEcho) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    const KeyWait wait(pty);
    const int slave = pty.slave;
    Child child([slave](PosixTerminal& host) {
        KeyWait::waitForKeyOn(slave, host);
        // The fresh key was read; nothing else is left.
        ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
        char rest[64];
        const ssize_t left = ::read(STDIN_FILENO, rest, sizeof rest);
        Child::tell("left " + std::to_string(std::max<ssize_t>(left, 0)) + "|");
    });
    ASSERT_TRUE(wait.typedAheadAndWaiting(child));
    ASSERT_EQ(::write(pty.master, "k", 1), 1);
    EXPECT_EQ(child.read(7), "left 0|");
    EXPECT_EQ(exitStatus(child.wait()), 0);
    EXPECT_TRUE(sameModes(pty.modes(), wait.original));
    EXPECT_EQ(pty.drain().find('k'), std::string::npos);  // not echoed
}

TEST(PosixTerminal, AnInterruptInTheKeyWaitPutsTheModesBack) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    const KeyWait wait(pty);
    const int slave = pty.slave;
    Child child([slave](PosixTerminal& host) {
        KeyWait::waitForKeyOn(slave, host);
        ::_exit(99);
    });
    ASSERT_TRUE(wait.typedAheadAndWaiting(child));
    ASSERT_EQ(::kill(child.pid(), SIGINT), 0);
    EXPECT_EQ(exitStatus(child.wait()), 128 + SIGINT);
    EXPECT_TRUE(sameModes(pty.modes(), wait.original));
}

// In the background nobody can answer, and a read of the terminal would stop the process: the
// wait reads nothing, and leaves the terminal's modes to the shell.
TEST(PosixTerminal, InTheBackgroundTheKeyWaitReadsNothing) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    const struct termios original = pty.modes();
    const int slave = pty.slave;
    Child child([slave](PosixTerminal&) {
        ::dup2(slave, STDIN_FILENO);
        test::ScriptedCalls calls;
        // The terminal's foreground group is another's; a read fails the test.
        calls.script(test::Call::Tcgetpgrp, {test::answerWith(::getpgrp() + 1)},
                     test::Then::RepeatLast);
        calls.script(test::Call::Read, {}, test::Then::Throw);
        PosixTerminal host(calls.table());
        host.events.setInterruptHandling(InterruptHandling::EndAtOnce);
        host.events.waitForKey();
        Child::tell("returned|");
    });
    EXPECT_EQ(child.readAll(), "returned|");
    EXPECT_EQ(exitStatus(child.wait()), 0);
    EXPECT_TRUE(sameModes(pty.modes(), original));
}

}  // namespace
}  // namespace quenlo
