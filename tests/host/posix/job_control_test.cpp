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

// A stop that never happens (the system discards it for a process group no shell can
// continue) sets the terminal up again at once when the terminal is the process's; when it is
// another group's meanwhile, the run's next look sets it up once the terminal is back, with no
// SIGCONT to tell of it.
TEST(PosixTerminal, AStopThatNeverHappensResumesTheTerminalAtOnceOrAtTheNextLook) {
    struct Case {
        const char* what;
        bool terminalElsewhere;  // another process group has the terminal during the stop
        const char* told;        // resumed at once, then at the run's next look
    };
    const Case cases[] = {
        {"the terminal the process's", false, "at once, not at the look|"},
        {"the terminal another group's meanwhile", true, "not at once, at the look|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pty pty;
        ASSERT_GE(pty.slave, 0);
        const bool elsewhere = c.terminalElsewhere;
        Child child(
            [elsewhere](PosixTerminal&) {
                test::ScriptedCalls calls;
                // The clock stands still: no look of the run's comes before the one asked for.
                const long long now = monotonicMillis(systemCalls());
                calls.script(test::Call::ClockGettime, {test::answerWith(now)},
                             test::Then::RepeatLast);
                PosixTerminal host(calls.table());
                host.events.setInterruptHandling(InterruptHandling::Record);
                host.live.beginLive();
                calls.script(test::Call::Raise, {test::answerWith(0)}, test::Then::RepeatLast);
                if (elsewhere) {
                    calls.script(test::Call::Tcgetpgrp, {test::answerWith(1)},
                                 test::Then::RepeatLast);
                }
                ::raise(SIGTSTP);
                calls.script(test::Call::Tcgetpgrp, {test::Answer{}});
                const bool atOnce = host.events.takeEvents().resumed;
                calls.script(test::Call::ClockGettime, {test::answerWith(now + 1000000)},
                             test::Then::RepeatLast);
                const bool atTheLook = host.events.takeEvents().resumed;
                Child::tell(std::string(atOnce ? "at once, " : "not at once, ") +
                            (atTheLook ? "at the look|" : "not at the look|"));
                host.live.endLive();
                ::pause();
            },
            pty.slave);
        EXPECT_EQ(child.read(std::string(c.told).size()), c.told);
    }
}

}  // namespace
}  // namespace quenlo
