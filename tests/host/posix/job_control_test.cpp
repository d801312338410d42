// SPDX-License-Identifier: MIT
// Job control: the terminal set up again once the process has it back, and only once.
#include "host/posix/job_control.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "support/forked_child.h"
#include "support/scripted_calls.h"

namespace quenlo {
namespace {

using test::Child;
using test::Pty;

// Continued in the foreground after a stop, the run is told to draw everything again once:
// the run's own look at the foreground, however long after, finds nothing more to resume.
TEST(PosixTerminal, AContinueInTheForegroundResumesTheTerminalOnce) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    Child child(
        [](PosixTerminal&) {
            test::ScriptedCalls calls;
            PosixTerminal host(calls.table());
            host.events.setInterruptHandling(InterruptHandling::Record);
            host.live.beginLive();
            Child::tell("live|");
            ::raise(SIGTSTP);
            const bool first = host.events.takeEvents().resumed;
            // Long after: the clock far on, past any interval of the look.
            calls.script(test::Call::ClockGettime,
                         {test::answerWith(monotonicMillis(systemCalls()) + 1000000)},
                         test::Then::RepeatLast);
            const bool again = host.events.takeEvents().resumed;
            Child::tell(std::string(first ? "resumed" : "not resumed") +
                        (again ? ", again|" : ", once|"));
            host.live.endLive();
            ::pause();
        },
        pty.slave);
    EXPECT_EQ(child.read(5), "live|");
    const std::optional<int> stopped = child.wait();
    ASSERT_TRUE(stopped && WIFSTOPPED(*stopped));
    ASSERT_EQ(::kill(child.pid(), SIGCONT), 0);
    EXPECT_EQ(child.read(14), "resumed, once|");
}

}  // namespace
}  // namespace quenlo
