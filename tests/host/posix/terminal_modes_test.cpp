// SPDX-License-Identifier: MIT
// The modes live drawing sets on the terminal, and puts back.
#include "host/posix/terminal_modes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <optional>

#include "support/forked_child.h"

namespace quenlo {
namespace {

using test::Child;
using test::Pty;
using test::sameModes;

// The child draws live on the pseudo-terminal while the test, holding the same slave end, compares
// the modes before, during and after. SIGSTOP and SIGCONT keep the two processes in step.
TEST(PosixTerminal, LiveDrawingTurnsEchoAndLineEditingOffAndKeepsTheRest) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    const struct termios original = pty.modes();
    // Echo must be on at the start, or finding it off later would prove nothing.
    ASSERT_NE(original.c_lflag & ECHO, 0u);
    Child child(
        [](PosixTerminal& host) {
            host.events.setInterruptHandling(InterruptHandling::Record);
            host.live.beginLive();
            Child::tell("live|");
            ::raise(SIGSTOP);  // not caught: the test looks at the modes meanwhile
            host.live.endLive();
            Child::tell("ended|");
            ::pause();
        },
        pty.slave);
    EXPECT_EQ(child.read(5), "live|");
    const std::optional<int> stopped = child.wait();
    // The child stops itself between beginLive and endLive, so the modes read next are those of
    // live drawing.
    ASSERT_TRUE(stopped && WIFSTOPPED(*stopped));
    const struct termios live = pty.modes();
    EXPECT_EQ(live.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_EQ(live.c_lflag & ISIG, original.c_lflag & ISIG);
    EXPECT_EQ(live.c_iflag, original.c_iflag);  // flow control (IXON) stays
    EXPECT_EQ(live.c_oflag, original.c_oflag);
    // With ICANON off, a read waits for one byte and has no timeout.
    EXPECT_EQ(live.c_cc[VMIN], 1);
    EXPECT_EQ(live.c_cc[VTIME], 0);
    ASSERT_EQ(::kill(child.pid(), SIGCONT), 0);
    // Told only after endLive has returned, so the modes compared next are those it put back.
    EXPECT_EQ(child.read(6), "ended|");
    EXPECT_TRUE(sameModes(pty.modes(), original));
}

}  // namespace
}  // namespace quenlo
