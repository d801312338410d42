// SPDX-License-Identifier: MIT
// The signals a run meets: interrupts recorded or ending the process with the restore bytes,
// stops and continues, faults, events, and the signals the writer's thread blocks.
#include "host/posix/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "host/posix/handler_state.h"
#include "support/forked_child.h"
#include "support/scripted_calls.h"

namespace quenlo {
namespace {

using namespace std::chrono_literals;
using test::Child;
using test::exitStatus;
using test::kRestore;
using test::Pty;
using test::sameModes;
using test::TerminalReader;

// Whether this system delivers `signal` to a handler at all: an emulator of another machine
// (qemu-user) has no host signal left for the guest's last real-time signals, and drops them.
bool systemDeliversSignal(int signal) {
    const pid_t child = ::fork();
    if (child == 0) {
        struct sigaction action {};
        action.sa_handler = [](int) { ::_exit(0); };
        if (::sigaction(signal, &action, nullptr) == 0) ::raise(signal);
        ::_exit(1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// ---- Interrupts -------------------------------------------------------------------------

TEST(PosixTerminal, AnInterruptEndsAtOnceWithTheRestoreBytesAndItsStatus) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGRTMIN, SIGRTMIN + 1, SIGRTMAX}) {
        SCOPED_TRACE(signal);
        if (!systemDeliversSignal(signal)) {
            std::printf("signal %d is not delivered on this system at all: not tried\n", signal);
            continue;
        }
        Child child([signal](PosixTerminal& host) {
            host.events.setInterruptHandling(InterruptHandling::EndAtOnce);
            host.live.setRestore("stale");
            host.live.setRestore(kRestore);
            ::raise(signal);
            ::_exit(99);
        });
        EXPECT_EQ(child.readAll(), kRestore);
        EXPECT_EQ(exitStatus(child.wait()), 128 + signal);
    }
}

// Restore bytes past the room the handler has for them are cut to it, never written past it.
TEST(PosixTerminal, RestoreBytesPastTheirRoomAreCutToIt) {
    const std::string restore(kRestoreCapacity + 88, 'r');
    Child child([&restore](PosixTerminal& host) {
        host.events.setInterruptHandling(InterruptHandling::EndAtOnce);
        host.live.setRestore(restore);
        ::raise(SIGTERM);
        ::_exit(99);
    });
    EXPECT_EQ(child.readAll(), restore.substr(0, kRestoreCapacity));
    EXPECT_EQ(exitStatus(child.wait()), 128 + SIGTERM);
}

// The monotonic clock of the table reads `millis` from now on.
void clockAt(test::ScriptedCalls& calls, long long millis) {
    calls.script(test::Call::ClockGettime, {test::answerWith(millis)}, test::Then::RepeatLast);
}

constexpr long long kStart = 1000000;

TEST(PosixTerminal, ARecordedInterruptIsPolledAndASecondRequestEndsWithTheFirstsStatus) {
    Child child([](PosixTerminal&) {
        test::ScriptedCalls calls;
        PosixTerminal host(calls.table());
        clockAt(calls, kStart);
        host.events.setInterruptHandling(InterruptHandling::Record);
        host.live.setRestore(kRestore);
        const int before = host.events.takeEvents().interruptStatus;
        ::raise(SIGQUIT);
        // Still running: the interrupt is kept for every later look.
        const int first = host.events.takeEvents().interruptStatus;
        const int again = host.events.takeEvents().interruptStatus;
        Child::tell(std::to_string(before) + " " + std::to_string(first) + " " +
                    std::to_string(again) + "|");
        clockAt(calls, kStart + kSameRequestMillis);
        ::raise(SIGINT);
        ::_exit(99);
    });
    EXPECT_EQ(child.readAll(), "0 131 131|" + std::string(kRestore));
    EXPECT_EQ(exitStatus(child.wait()), 128 + SIGQUIT);
}

TEST(PosixTerminal, AfterRecordingEndAtOnceActsOnTheNextRequestOnly) {
    Child child([](PosixTerminal&) {
        test::ScriptedCalls calls;
        PosixTerminal host(calls.table());
        clockAt(calls, kStart);
        host.events.setInterruptHandling(InterruptHandling::Record);
        ::raise(SIGTERM);
        host.events.setInterruptHandling(InterruptHandling::EndAtOnce);
        Child::tell("switched|");
        clockAt(calls, kStart + kSameRequestMillis);
        ::raise(SIGHUP);
        ::_exit(99);
    });
    EXPECT_EQ(child.readAll(), "switched|");
    EXPECT_EQ(exitStatus(child.wait()), 128 + SIGTERM);
}

// One request sent twice (a supervisor signals the process, then its group) is met as one,
// while the run completes its data file or ends by itself; an interrupt a noticeable time
// after the first is a second request, which ends the run at once.
TEST(PosixTerminal, AnInterruptSoonAfterTheFirstIsTheSameRequest) {
    struct Case {
        InterruptHandling then;  // how interrupts are met when the second one comes
        int second;
        long long later;  // after the first, in milliseconds
        bool ends;
    };
    const Case cases[] = {
        {InterruptHandling::Record, SIGTERM, 0, false},
        {InterruptHandling::Record, SIGINT, 0, false},
        {InterruptHandling::Record, SIGTERM, kSameRequestMillis - 1, false},
        {InterruptHandling::Record, SIGTERM, kSameRequestMillis, true},
        {InterruptHandling::Record, SIGRTMIN, kSameRequestMillis * 10, true},
        {InterruptHandling::EndAtOnce, SIGTERM, 0, false},
        {InterruptHandling::EndAtOnce, SIGTERM, kSameRequestMillis - 1, false},
        {InterruptHandling::EndAtOnce, SIGTERM, kSameRequestMillis, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.second << " after " << c.later << " ms"
                     << (c.then == InterruptHandling::Record ? "" : ", ending"));
        Child child([&c](PosixTerminal&) {
            test::ScriptedCalls calls;
            PosixTerminal host(calls.table());
            clockAt(calls, kStart);
            host.events.setInterruptHandling(InterruptHandling::Record);
            host.live.setRestore(kRestore);
            ::raise(SIGTERM);
            host.events.setInterruptHandling(c.then);
            clockAt(calls, kStart + c.later);
            ::raise(c.second);
            Child::tell("went on, " + std::to_string(host.events.takeEvents().interruptStatus));
            ::_exit(0);
        });
        EXPECT_EQ(child.readAll(), c.ends ? std::string(kRestore) : "went on, 143");
        EXPECT_EQ(exitStatus(child.wait()), c.ends ? 128 + SIGTERM : 0);
    }
}

TEST(PosixTerminal, AnIgnoredSignalStaysIgnored) {
    Child child([](PosixTerminal& host) {
        ::signal(SIGHUP, SIG_IGN);
        host.events.setInterruptHandling(InterruptHandling::EndAtOnce);
        host.live.setRestore("restore");
        ::raise(SIGHUP);
        Child::tell(host.events.takeEvents().interruptStatus == 0 ? "still running" : "recorded");
    });
    EXPECT_EQ(child.readAll(), "still running");
    EXPECT_EQ(exitStatus(child.wait()), 0);
}

TEST(PosixTerminal, EventsAreReportedOnce) {
    Child child([](PosixTerminal& host) {
        host.events.setInterruptHandling(InterruptHandling::Record);
        std::string seen;
        auto look = [&] {
            const TerminalEvents events = host.events.takeEvents();
            seen += std::string(events.resized ? "r" : "-") + (events.resumed ? "c" : "-") + " ";
        };
        look();
        ::raise(SIGWINCH);
        look();
        look();
        ::raise(SIGCONT);  // continued without a stop: the screen is drawn again all the same
        look();
        look();
        Child::tell(seen);
    });
    EXPECT_EQ(child.readAll(), "-- r- -- -c -- ");
    EXPECT_EQ(exitStatus(child.wait()), 0);
}

TEST(PosixTerminal, UntilToldOtherwiseAnInterruptEndsAtOnce) {
    Child child([](PosixTerminal& host) {
        host.live.beginLive();  // not a terminal here; the handlers are in place all the same
        ::raise(SIGINT);
        ::_exit(99);
    });
    EXPECT_EQ(exitStatus(child.wait()), 128 + SIGINT);
}

// Fills standard output (a pipe) to its last byte with 'x', its blocking mode kept.
void fillStandardOutput() {
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, 'x');
    while (::write(STDOUT_FILENO, block.data(), block.size()) > 0) {
    }
    while (::write(STDOUT_FILENO, "x", 1) == 1) {
    }
    ::fcntl(STDOUT_FILENO, F_SETFL, flags);
}

// A child's body: an interrupt that ends at once comes while standard output is full to the
// last byte, as a terminal that reads nothing (now); "full|" is told first.
void interruptWithStandardOutputFull(PosixTerminal& host) {
    host.events.setInterruptHandling(InterruptHandling::EndAtOnce);
    host.live.setRestore(kRestore);
    fillStandardOutput();
    Child::tell("full|");
    ::raise(SIGTERM);
    ::_exit(99);
}

TEST(PosixTerminal, TheRestoreBytesOfAnInterruptWaitForATerminalThatTakesThemLate) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    Child child(interruptWithStandardOutputFull, out[1]);
    ::close(out[1]);
    EXPECT_EQ(child.read(5), "full|");
    // The terminal takes nothing for a while, well within the time an interrupt waits for
    // it, then everything.
    std::this_thread::sleep_for(50ms);
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        struct pollfd ready = {out[0], POLLIN, 0};
        if (::poll(&ready, 1, 50) <= 0) continue;
        char buffer[65536];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR)) break;
        if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    EXPECT_EQ(exitStatus(child.wait()), 128 + SIGTERM);
    const std::size_t at = received.find_first_not_of('x');
    ASSERT_NE(at, std::string::npos) << "the restore bytes did not arrive";
    EXPECT_EQ(received.substr(at), kRestore);
}

// Standard output that takes nothing at all, a descriptor of the terminal's own or not: the
// restore bytes are given up on after a moment, and the interrupt ends the process.
TEST(PosixTerminal, AnInterruptEndsAtOnceAlsoWhenStandardOutputTakesNothing) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    Child child(interruptWithStandardOutputFull, out[1]);
    ::close(out[1]);
    EXPECT_EQ(child.read(5), "full|");
    // Nothing is read from standard output until the child has ended.
    EXPECT_EQ(exitStatus(child.wait()), 128 + SIGTERM);
    ::close(out[0]);
}

TEST(PosixTerminal, AnInterruptEndsAtOnceAlsoWhileOutputIsStopped) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    const struct termios original = pty.modes();
    ASSERT_EQ(::tcflow(pty.slave, TCOOFF), 0);  // as after Ctrl-S
    Child child(
        [](PosixTerminal& host) {
            host.events.setInterruptHandling(InterruptHandling::EndAtOnce);
            host.live.beginLive();
            host.live.setRestore(kRestore);
            // The writer blocks on the stopped terminal.
            std::thread writer = host.live.startThread(
                [&host] { (void)host.streams.writeStdout(std::string(200000, 'x')); });
            std::this_thread::sleep_for(100ms);
            Child::tell("writing|");
            ::raise(SIGTERM);
            writer.join();
            ::_exit(99);
        },
        pty.slave);
    EXPECT_EQ(child.read(8), "writing|");
    EXPECT_EQ(exitStatus(child.wait()), 128 + SIGTERM);
    EXPECT_TRUE(sameModes(pty.modes(), original));
    ::tcflow(pty.slave, TCOON);
}

// ---- Stop, continue and faults ----------------------------------------------------------

// A fault of the program itself hands the terminal back (modes and restore bytes) and then
// takes the signal's default action, so that the shell, and a core dump, tell what happened.
TEST(PosixTerminal, AFaultHandsTheTerminalBackAndTakesItsDefaultAction) {
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS}) {
        SCOPED_TRACE(signal);
        // A fault that another handler meets already (a sanitizer's) stays its.
        struct sigaction current {};
        ASSERT_EQ(::sigaction(signal, nullptr, &current), 0);
        if (current.sa_handler != SIG_DFL) continue;
        Pty pty;
        ASSERT_GE(pty.slave, 0);
        const struct termios original = pty.modes();
        Child child(
            [signal](PosixTerminal& host) {
                const struct rlimit noCore = {0, 0};
                ::setrlimit(RLIMIT_CORE, &noCore);
                host.events.setInterruptHandling(InterruptHandling::Record);
                host.live.beginLive();
                host.live.setRestore(kRestore);
                Child::tell("live|");
                ::raise(signal);
                Child::tell("went on|");
            },
            pty.slave);
        EXPECT_EQ(child.read(5), "live|");
        const std::optional<int> ended = child.wait();
        ASSERT_TRUE(ended.has_value());
        EXPECT_TRUE(WIFSIGNALED(*ended) && WTERMSIG(*ended) == signal) << *ended;
        EXPECT_TRUE(sameModes(pty.modes(), original));
        EXPECT_EQ(pty.drain(), kRestore);
    }
}

TEST(PosixTerminal, AStopHandsTheTerminalBackAndStopsWithItsOwnSignal) {
    for (int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        SCOPED_TRACE(signal);
        Pty pty;
        ASSERT_GE(pty.slave, 0);
        const struct termios original = pty.modes();
        Child child(
            [signal](PosixTerminal& host) {
                host.events.setInterruptHandling(InterruptHandling::Record);
                host.live.beginLive();
                host.live.setRestore(kRestore);
                Child::tell("live|");
                ::raise(signal);
                const TerminalEvents events = host.events.takeEvents();
                Child::tell(events.resumed ? "resumed|" : "not resumed|");
                ::raise(SIGSTOP);  // not caught: the test looks at the modes meanwhile
                host.live.endLive();
                Child::tell("ended|");
                ::pause();  // until the test ends it
            },
            pty.slave);
        EXPECT_EQ(child.read(5), "live|");
        const std::optional<int> stopped = child.wait();
        ASSERT_TRUE(stopped && WIFSTOPPED(*stopped));
        EXPECT_EQ(WSTOPSIG(*stopped), signal);
        // Stopped: the modes are the terminal's own again, the restore bytes were sent.
        EXPECT_TRUE(sameModes(pty.modes(), original));
        EXPECT_EQ(pty.drain(), kRestore);

        // Meanwhile the user changes a mode of the terminal (stty kill ^K).
        struct termios changed = original;
        changed.c_cc[VKILL] = 'K' - '@';
        ASSERT_EQ(::tcsetattr(pty.slave, TCSANOW, &changed), 0);
        ASSERT_EQ(::kill(child.pid(), SIGCONT), 0);
        EXPECT_EQ(child.read(8), "resumed|");
        const std::optional<int> again = child.wait();
        ASSERT_TRUE(again && WIFSTOPPED(*again));
        // Set up for live drawing again, on the terminal's modes as the user left them.
        const struct termios live = pty.modes();
        EXPECT_EQ(live.c_lflag & (ECHO | ICANON), 0u);
        EXPECT_EQ(live.c_cc[VKILL], changed.c_cc[VKILL]);
        ASSERT_EQ(::kill(child.pid(), SIGCONT), 0);
        EXPECT_EQ(child.read(6), "ended|");
        EXPECT_TRUE(sameModes(pty.modes(), changed));
        ::kill(child.pid(), SIGKILL);
        child.wait();
    }
}

TEST(PosixTerminal, TheRestoreBytesOfAStopComeBetweenTwoWrites) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    constexpr std::size_t kBlock = 200000;
    Child child(
        [](PosixTerminal& host) {
            host.events.setInterruptHandling(InterruptHandling::Record);
            host.live.beginLive();
            host.live.setRestore("<restore>");
            std::atomic<int> written{0};
            std::atomic<bool> more{true};
            std::thread writer = host.live.startThread([&] {
                while (more.load()) {
                    (void)host.streams.writeStdout(std::string(kBlock - 1, 'x') + "|");
                    ++written;
                }
            });
            while (written.load() < 3) std::this_thread::sleep_for(1ms);
            ::kill(::getpid(), SIGTSTP);  // to the process, as the terminal sends it
            more.store(false);
            writer.join();
            ::_exit(0);
        },
        pty.slave);
    // Started after the fork: a child forked beside a running thread might find a lock of
    // that thread taken for good.
    TerminalReader reader(pty.master);
    const std::optional<int> stopped = child.wait();
    ASSERT_TRUE(stopped && WIFSTOPPED(*stopped));
    ASSERT_EQ(::kill(child.pid(), SIGCONT), 0);
    EXPECT_EQ(exitStatus(child.wait()), 0);
    const std::string& received = reader.stop();
    const std::size_t at = received.find("<restore>");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(at % kBlock, 0u) << "the restore bytes landed inside a write";
    EXPECT_EQ(received.find_first_not_of("x|"), at);
}

// ---- The signals blocked -----------------------------------------------------------------

// The writer's thread blocks every signal the run meets, so that they all come to the run's
// own thread; a fault of the writer's own is met on it.
TEST(PosixTerminal, TheWritersThreadBlocksTheHandledSignalsButNotTheFaults) {
    PosixTerminal host;
    sigset_t seen;
    sigemptyset(&seen);
    std::thread writer =
        host.live.startThread([&] { ::pthread_sigmask(SIG_SETMASK, nullptr, &seen); });
    writer.join();
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGXCPU, SIGALRM, SIGRTMIN,
                       SIGRTMAX, SIGTSTP, SIGTTOU, SIGCONT, SIGWINCH}) {
        if (!systemDeliversSignal(signal)) continue;  // nor can it be blocked
        EXPECT_EQ(sigismember(&seen, signal), 1) << signal;
    }
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE, SIGXFSZ}) {
        EXPECT_EQ(sigismember(&seen, signal), 0) << signal;
    }
}

}  // namespace
}  // namespace quenlo
