// SPDX-License-Identifier: MIT
// The loops of the table of calls, with the system's answers scripted: every write goes on
// after short, interrupted and blocked writes and stops at a failure, in every place that
// writes; a read is made again only after an interruption.
#include "host/posix/calls.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/forked_child.h"
#include "support/scripted_calls.h"
#include "support/test_support.h"

namespace quenlo {
namespace {

using test::Answer;
using test::Call;
using test::Child;
using test::exitStatus;
using test::failWith;
using test::kRestore;
using test::onlyBytes;
using test::Pty;
using test::StdoutOnPipe;
using test::Then;

const std::string kFrame = "\x1b[1;1H\x1b[0;37;44mDIR.LST\x1b[13;1H  1 record";

struct WriteCase {
    const char* what;
    std::vector<Answer> writes;  // every write made; one more fails the test
    int polls;                   // waits for the descriptor to take more
    std::size_t arrived;         // bytes of kFrame that arrive, in order
    OutputOutcome outcome;
    const char* reason;
};

// A watch that gives nothing up and keeps the stalls it was asked about.
class RecordingWatch : public WriteWatch {
  public:
    const char* beforeWrite() const override { return nullptr; }
    const char* whileStalled(long long stalledMillis) const override {
        stalls.push_back(stalledMillis);
        return nullptr;
    }
    mutable std::vector<long long> stalls;
};

// A write on a descriptor that takes nothing now waits for it in poll, one descriptor at a
// time: in steps of kPollStepMillis while a watch looks on, the stall it is asked about
// counted from the last bytes taken; up to what is left before a deadline; a wait past the
// deadline ends the write.
TEST(PosixCalls, AWriteThatWaitsWaitsInStepsFromTheLastBytesTakenOrUpToItsDeadline) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    {
        SCOPED_TRACE("watched");
        test::ScriptedCalls calls;
        calls.script(Call::Write,
                     {onlyBytes(1), failWith(EAGAIN), onlyBytes(1), failWith(EAGAIN), Answer{}},
                     Then::Throw);
        calls.script(Call::Poll, {test::answerWith(1), test::answerWith(1)}, Then::Throw);
        // The clock at the start, after each write that took bytes and at each stall.
        calls.script(Call::ClockGettime,
                     {test::answerWith(0), test::answerWith(100), test::answerWith(200),
                      test::answerWith(300), test::answerWith(450), test::answerWith(500)},
                     Then::Throw);
        const RecordingWatch watch;
        const WriteOutcome outcome = writeAll(calls.table(), fds[1], "abc", 3, kNoDeadline, &watch);
        EXPECT_EQ(outcome.count, 3u);
        EXPECT_EQ(outcome.error, 0);
        EXPECT_EQ(watch.stalls, (std::vector<long long>{100, 150}));
        EXPECT_EQ(calls.polls(),
                  (std::vector<test::PollCall>{{1, kPollStepMillis}, {1, kPollStepMillis}}));
    }
    {
        SCOPED_TRACE("up to a deadline");
        test::ScriptedCalls calls;
        calls.script(Call::Write, {failWith(EAGAIN), failWith(EAGAIN)}, Then::Throw);
        calls.script(Call::Poll, {test::answerWith(0)}, Then::Throw);
        // 4 ms before the deadline, then past it.
        calls.script(Call::ClockGettime, {test::answerWith(996), test::answerWith(1000)},
                     Then::Throw);
        const WriteOutcome outcome = writeAll(calls.table(), fds[1], "abc", 3, 1000);
        EXPECT_EQ(outcome.count, 0u);
        EXPECT_EQ(outcome.error, EAGAIN);
        EXPECT_EQ(calls.polls(), (std::vector<test::PollCall>{{1, 4}}));
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

// A regular file that would block: poll calls it ready at once, so the wait is a sleep in
// steps, and without deadline or watch it ends kReadyRefusalMillis after the last bytes taken.
TEST(PosixCalls, AWriteThatPollCallsReadyAndThatStillRefusesEndsAfterABoundedWait) {
    const test::TempDir dir;
    const Descriptor file(::open((dir / "held.dat").c_str(), O_WRONLY | O_CREAT, 0600));
    ASSERT_TRUE(file);
    test::ScriptedCalls calls;
    // One byte taken, then would block: a write more than the wait needs fails the test.
    calls.script(Call::Write,
                 {onlyBytes(1), failWith(EAGAIN), failWith(EAGAIN), failWith(EAGAIN),
                  failWith(EAGAIN), failWith(EAGAIN)},
                 Then::Throw);
    // The clock at the first refusal after poll, then one step later each time; the bytes
    // taken before do not count against the wait that comes after them.
    calls.script(Call::ClockGettime,
                 {test::answerWith(1000), test::answerWith(1100), test::answerWith(1200),
                  test::answerWith(1000 + kReadyRefusalMillis)},
                 Then::Throw);
    calls.script(Call::Nanosleep, {test::answerWith(0)}, Then::RepeatLast);
    const WriteOutcome outcome = writeAll(calls.table(), file.get(), "abc", 3);
    EXPECT_EQ(outcome.count, 1u);
    EXPECT_EQ(outcome.error, EAGAIN);
    EXPECT_EQ(calls.polls(), (std::vector<test::PollCall>{{1, -1}}));
    EXPECT_EQ(calls.count(Call::Nanosleep), 3);
    EXPECT_EQ(calls.count(Call::Write), 6);
}

TEST(PosixCalls, StandardOutputGoesOnAfterShortInterruptedAndBlockedWritesAndStopsAtAFailure) {
    const WriteCase cases[] = {
        {"whole", {Answer{}}, 0, kFrame.size(), OutputOutcome::Written, ""},
        {"short, short, the rest",
         {onlyBytes(5), onlyBytes(9), Answer{}},
         0,
         kFrame.size(),
         OutputOutcome::Written,
         ""},
        {"interrupted once, then whole",
         {failWith(EINTR), Answer{}},
         0,
         kFrame.size(),
         OutputOutcome::Written,
         ""},
        {"would block, then whole",
         {failWith(EAGAIN), Answer{}},
         1,
         kFrame.size(),
         OutputOutcome::Written,
         ""},
        {"short, would block, interrupted, the rest",
         {onlyBytes(4), failWith(EWOULDBLOCK), failWith(EINTR), Answer{}},
         1,
         kFrame.size(),
         OutputOutcome::Written,
         ""},
        // What /dev/full answers: a failure at once, not a wait for room.
        {"the device full",
         {failWith(ENOSPC)},
         0,
         0,
         OutputOutcome::Full,
         "No space left on device"},
        {"short, then an input/output error",
         {onlyBytes(6), failWith(EIO)},
         0,
         6,
         OutputOutcome::Failed,
         "Input/output error"},
        {"nothing taken", {onlyBytes(0)}, 0, 0, OutputOutcome::Failed, "Input/output error"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScriptedCalls calls;
        calls.script(Call::Write, c.writes, Then::Throw);
        calls.script(Call::Poll, std::vector<Answer>(static_cast<std::size_t>(c.polls)),
                     Then::Throw);
        PosixTerminal host(calls.table());
        OutputResult result;
        std::string arrived;
        std::string thrown;
        {
            StdoutOnPipe out;
            try {
                result = host.streams.writeStdout(kFrame);
            } catch (const std::logic_error& more) {
                thrown = more.what();  // a loop that should have ended
            }
            arrived = out.taken();
        }
        EXPECT_EQ(thrown, "");
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(arrived, kFrame.substr(0, c.arrived));
        EXPECT_EQ(calls.count(Call::Write), static_cast<int>(c.writes.size()));
        EXPECT_EQ(calls.count(Call::Poll), c.polls);
    }
}

TEST(PosixCalls, TheKeyIsReadAgainOnlyAfterAnInterruptedRead) {
    struct Case {
        const char* what;
        std::vector<Answer> reads;  // every read made; one more fails the test
        const char* seen;
    };
    const Case cases[] = {
        {"at once", {Answer{}}, "1 read, key taken"},
        {"interrupted once", {failWith(EINTR), Answer{}}, "2 read, key taken"},
        {"interrupted twice", {failWith(EINTR), failWith(EINTR), Answer{}}, "3 read, key taken"},
        {"an input/output error", {failWith(EIO)}, "1 read, key left"},
        // The terminal gone (a hang-up under nohup) right after an interrupted read: the end
        // of the input ends the wait, though errno still tells of the interruption.
        {"interrupted, then the end of the input",
         {failWith(EINTR), onlyBytes(0)},
         "2 read, key left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Child child([&c](PosixTerminal&) {
            int fds[2];
            if (::pipe(fds) != 0 || ::write(fds[1], "k", 1) != 1) ::_exit(98);
            ::dup2(fds[0], STDIN_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            test::ScriptedCalls calls;
            calls.script(Call::Read, c.reads, Then::Throw);
            PosixTerminal host(calls.table());
            host.events.waitForKey();
            char rest = 0;
            const bool left = ::read(STDIN_FILENO, &rest, 1) == 1;
            Child::tell(std::to_string(calls.count(Call::Read)) + " read, key " +
                        (left ? "left" : "taken"));
        });
        EXPECT_EQ(child.readAll(), c.seen);
        EXPECT_EQ(exitStatus(child.wait()), 0);
    }
}

TEST(PosixCalls, TheRestoreBytesOfAnInterruptGoOnAfterShortInterruptedAndBlockedWrites) {
    Child child([](PosixTerminal&) {
        test::ScriptedCalls calls;
        // 3 bytes, 5 bytes, then a failure: the end comes without the rest.
        calls.script(Call::Write, {onlyBytes(3), failWith(EINTR), failWith(EAGAIN), onlyBytes(5),
                                   failWith(EIO)});
        PosixTerminal host(calls.table());
        host.events.setInterruptHandling(InterruptHandling::EndAtOnce);
        host.live.setRestore(kRestore);
        ::raise(SIGTERM);
        ::_exit(99);
    });
    EXPECT_EQ(child.readAll(), kRestore.substr(0, 8));
    EXPECT_EQ(exitStatus(child.wait()), 128 + SIGTERM);
}

// A live write to a terminal that would block waits for it in the poll, not in a loop; one the
// terminal refuses (the line hung up, an input/output error) is a failure at once.
TEST(PosixCalls, ALiveWriteWaitsForTheTerminalToTakeMoreAndFailsWhenItRefuses) {
    struct Case {
        const char* what;
        std::vector<Answer> writes;  // the first writes' answers; the rest as the system gives
        std::vector<Answer> polls;
        std::string told;     // the outcome, the writes and the polls made
        const char* arrived;  // what the terminal got, when it is looked at
    };
    const Case cases[] = {
        {"would block, then interrupted",
         {failWith(EAGAIN), failWith(EINTR)},
         {Answer{}},
         "written 3 1|",
         "frame"},
        {"refused", {failWith(EIO)}, {}, "failed 1 0|", nullptr},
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
                calls.script(Call::Write, c.writes);
                if (!c.polls.empty()) calls.script(Call::Poll, c.polls);
                const OutputResult sent = host.streams.writeStdout("frame");
                const char* outcome = sent.outcome == OutputOutcome::Written  ? "written"
                                      : sent.outcome == OutputOutcome::Failed ? "failed"
                                                                              : "withheld";
                Child::tell(std::string(outcome) + " " + std::to_string(calls.count(Call::Write)) +
                            " " + std::to_string(calls.count(Call::Poll)) + "|");
                host.live.endLive();
                ::pause();
            },
            pty.slave);
        EXPECT_EQ(child.read(c.told.size()), c.told);
        if (c.arrived != nullptr) {
            EXPECT_EQ(pty.drain(), c.arrived);
        }
    }
}

}  // namespace
}  // namespace quenlo
