// SPDX-License-Identifier: MIT
#include "host/posix/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/posix/process.h"
#include "support/scripted_calls.h"

namespace quenlo {
namespace {

using namespace std::chrono_literals;

// ---- Children ---------------------------------------------------------------------------

// A forked child in a process group of its own (so that a stop signal does stop it), whose
// standard output is a pipe the test reads, or `stdoutFd`.
class Child {
  public:
    explicit Child(const std::function<void(PosixTerminal&)>& body, int stdoutFd = -1) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            ::dup2(stdoutFd >= 0 ? stdoutFd : fds[1], STDOUT_FILENO);
            report_ = ::dup(fds[1]);
            ::close(fds[0]);
            ::close(fds[1]);
            try {
                PosixTerminal host;
                body(host);
            } catch (const std::exception& e) {
                // Never back into the test program's own code from here.
                tell(e.what());
                ::_exit(97);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        read_ = fds[0];
    }
    ~Child() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (read_ >= 0) ::close(read_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // In the child: a descriptor on the test's pipe, whatever standard output is. A report the
    // pipe does not take has nowhere else to go: the test then reads too little and fails.
    static void tell(std::string_view text) {
        [[maybe_unused]] const ssize_t written = ::write(report_, text.data(), text.size());
    }

    // What the child wrote to the pipe until it has `length` bytes or 60 s have passed.
    std::string read(std::size_t length) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (got.size() < length && std::chrono::steady_clock::now() < deadline) {
            struct pollfd ready = {read_, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(read_, buffer, std::min(sizeof buffer, length - got.size()));
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    // Everything up to the end of the pipe, or what came within 60 s: a child that runs on
    // for ever (a retry loop that never ends) fails its test, and is ended with the test.
    std::string readAll() {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            struct pollfd ready = {read_, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(read_, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR)) break;
            if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    // The child's next change of state within 60 s: the raw waitpid status, or nullopt.
    std::optional<int> wait() {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t got = ::waitpid(pid_, &status, WNOHANG | WUNTRACED);
            if (got == pid_) {
                if (!WIFSTOPPED(status)) ended_ = true;
                return status;
            }
            std::this_thread::sleep_for(5ms);
        }
        return std::nullopt;
    }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int read_ = -1;
    bool ended_ = false;
    static inline int report_ = -1;
};

int exitStatus(std::optional<int> status) {
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

// A pseudo-terminal; the test keeps both ends.
struct Pty {
    Pty() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    }
    ~Pty() {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    struct termios modes() const {
        struct termios now {};
        ::tcgetattr(slave, &now);
        return now;
    }
    // What the terminal received so far (waits a little for more).
    std::string drain() const {
        std::string got;
        for (;;) {
            struct pollfd ready = {master, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) return got;
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) return got;
            got.append(buffer, static_cast<std::size_t>(n));
        }
    }
    int master = -1;
    int slave = -1;
};

bool sameModes(const struct termios& a, const struct termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

constexpr std::string_view kRestore = "\x1b[0m\x1b[13;1H\x1b[?7h\x1b[?25h";

// ---- Interrupts -------------------------------------------------------------------------

TEST(PosixTerminal, AnInterruptEndsAtOnceWithTheRestoreBytesAndItsStatus) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        Child child([signal](PosixTerminal& host) {
            host.setInterruptHandling(InterruptHandling::EndAtOnce);
            host.setRestore("stale");
            host.setRestore(kRestore);
            ::raise(signal);
            ::_exit(99);
        });
        EXPECT_EQ(child.readAll(), kRestore);
        EXPECT_EQ(exitStatus(child.wait()), 128 + signal);
    }
}

TEST(PosixTerminal, ARecordedInterruptIsPolledAndASecondOneEndsWithTheFirstsStatus) {
    Child child([](PosixTerminal& host) {
        host.setInterruptHandling(InterruptHandling::Record);
        host.setRestore(kRestore);
        const int before = host.takeEvents().interruptStatus;
        ::raise(SIGQUIT);
        // Still running: the interrupt is kept for every later look.
        const int first = host.takeEvents().interruptStatus;
        const int again = host.takeEvents().interruptStatus;
        Child::tell(std::to_string(before) + " " + std::to_string(first) + " " +
                    std::to_string(again) + "|");
        ::raise(SIGINT);
        ::_exit(99);
    });
    EXPECT_EQ(child.readAll(), "0 131 131|" + std::string(kRestore));
    EXPECT_EQ(exitStatus(child.wait()), 128 + SIGQUIT);
}

TEST(PosixTerminal, AfterRecordingEndAtOnceActsOnTheNextInterruptOnly) {
    Child child([](PosixTerminal& host) {
        host.setInterruptHandling(InterruptHandling::Record);
        ::raise(SIGTERM);
        host.setInterruptHandling(InterruptHandling::EndAtOnce);
        Child::tell("switched|");
        ::raise(SIGHUP);
        ::_exit(99);
    });
    EXPECT_EQ(child.readAll(), "switched|");
    EXPECT_EQ(exitStatus(child.wait()), 128 + SIGTERM);
}

TEST(PosixTerminal, AnIgnoredSignalStaysIgnored) {
    Child child([](PosixTerminal& host) {
        ::signal(SIGHUP, SIG_IGN);
        host.setInterruptHandling(InterruptHandling::EndAtOnce);
        host.setRestore("restore");
        ::raise(SIGHUP);
        Child::tell(host.takeEvents().interruptStatus == 0 ? "still running" : "recorded");
    });
    EXPECT_EQ(child.readAll(), "still running");
    EXPECT_EQ(exitStatus(child.wait()), 0);
}

TEST(PosixTerminal, EventsAreReportedOnce) {
    Child child([](PosixTerminal& host) {
        host.setInterruptHandling(InterruptHandling::Record);
        std::string seen;
        auto look = [&] {
            const TerminalEvents events = host.takeEvents();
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
        host.beginLive();  // not a terminal here; the handlers are in place all the same
        ::raise(SIGINT);
        ::_exit(99);
    });
    EXPECT_EQ(exitStatus(child.wait()), 128 + SIGINT);
}

// ---- Stop and continue ------------------------------------------------------------------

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
                host.setInterruptHandling(InterruptHandling::Record);
                host.beginLive();
                host.setRestore(kRestore);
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
                host.setInterruptHandling(InterruptHandling::Record);
                host.beginLive();
                host.setRestore(kRestore);
                Child::tell("live|");
                ::raise(signal);
                const TerminalEvents events = host.takeEvents();
                Child::tell(events.resumed ? "resumed|" : "not resumed|");
                ::raise(SIGSTOP);  // not caught: the test looks at the modes meanwhile
                host.endLive();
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

// Reads a terminal all the time, as a terminal does, until it goes.
class TerminalReader {
  public:
    explicit TerminalReader(int master)
        : thread_([this, master] {
              char buffer[65536];
              while (reading_.load()) {
                  struct pollfd ready = {master, POLLIN, 0};
                  if (::poll(&ready, 1, 20) <= 0) continue;
                  const ssize_t n = ::read(master, buffer, sizeof buffer);
                  if (n > 0) received_.append(buffer, static_cast<std::size_t>(n));
              }
          }) {}
    ~TerminalReader() { stop(); }
    TerminalReader(const TerminalReader&) = delete;
    TerminalReader& operator=(const TerminalReader&) = delete;
    // Everything read, once reading has stopped.
    const std::string& stop() {
        reading_.store(false);
        if (thread_.joinable()) thread_.join();
        return received_;
    }

  private:
    std::atomic<bool> reading_{true};
    std::string received_;
    std::thread thread_;
};

TEST(PosixTerminal, TheRestoreBytesOfAStopComeBetweenTwoWrites) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    constexpr std::size_t kBlock = 200000;
    Child child(
        [](PosixTerminal& host) {
            host.setInterruptHandling(InterruptHandling::Record);
            host.beginLive();
            host.setRestore("<restore>");
            std::atomic<int> written{0};
            std::atomic<bool> more{true};
            std::thread writer = host.startThread([&] {
                while (more.load()) {
                    (void)host.writeStdout(std::string(kBlock - 1, 'x') + "|");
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

TEST(PosixTerminal, LiveDrawingTurnsEchoAndLineEditingOffAndKeepsTheRest) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    const struct termios original = pty.modes();
    ASSERT_NE(original.c_lflag & ECHO, 0u);
    Child child(
        [](PosixTerminal& host) {
            host.setInterruptHandling(InterruptHandling::Record);
            host.beginLive();
            Child::tell("live|");
            ::raise(SIGSTOP);  // not caught: the test looks at the modes meanwhile
            host.endLive();
            Child::tell("ended|");
            ::pause();
        },
        pty.slave);
    EXPECT_EQ(child.read(5), "live|");
    const std::optional<int> stopped = child.wait();
    ASSERT_TRUE(stopped && WIFSTOPPED(*stopped));
    const struct termios live = pty.modes();
    EXPECT_EQ(live.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_EQ(live.c_lflag & ISIG, original.c_lflag & ISIG);
    EXPECT_EQ(live.c_iflag, original.c_iflag);  // flow control (IXON) stays
    EXPECT_EQ(live.c_oflag, original.c_oflag);
    EXPECT_EQ(live.c_cc[VMIN], 1);
    EXPECT_EQ(live.c_cc[VTIME], 0);
    ASSERT_EQ(::kill(child.pid(), SIGCONT), 0);
    EXPECT_EQ(child.read(6), "ended|");
    EXPECT_TRUE(sameModes(pty.modes(), original));
}

// Live drawing begun in the foreground is no return to it; after the end a continue sets no
// modes again.
TEST(PosixTerminal, LiveDrawingInTheForegroundIsNoResumeAndEndsForGood) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    const struct termios original = pty.modes();
    Child child(
        [](PosixTerminal& host) {
            host.setInterruptHandling(InterruptHandling::Record);
            host.beginLive();
            // Past the interval at which the run looks whether it has the terminal again.
            std::this_thread::sleep_for(60ms);
            Child::tell(host.takeEvents().resumed ? "resumed|" : "live|");
            host.endLive();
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
                host.setInterruptHandling(InterruptHandling::Record);
                host.beginLive();
                host.setRestore(kRestore);
                const OutputResult sent = host.writeStdout(std::string(c.frame, 'f'));
                Child::tell(sent.outcome == OutputOutcome::Written ? "written|" : "withheld|");
                host.endLive();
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
            Child::tell(host.discard() ? "thrown|" : "kept|");
            host.setInterruptHandling(InterruptHandling::Record);
            host.beginLive();
            // More than the terminal's queue holds, while nothing reads the terminal.
            const OutputResult frame = host.writeStdout(std::string(1 << 20, 'f'));
            Child::tell(frame.outcome == OutputOutcome::Withheld ? "withheld|" : "written|");
            Child::tell(host.discard() ? "thrown|" : "kept|");
            const OutputResult last = host.writeStdout("final");
            Child::tell(last.outcome == OutputOutcome::Written ? "written|" : "withheld|");
            host.endLive();
            Child::tell(host.discard() ? "thrown|" : "kept|");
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

// The writer's thread blocks every signal the run meets, so that they all come to the run's
// own thread; a fault of the writer's own is met on it.
TEST(PosixTerminal, TheWritersThreadBlocksTheHandledSignalsButNotTheFaults) {
    PosixTerminal host;
    sigset_t seen;
    sigemptyset(&seen);
    std::thread writer = host.startThread([&] { ::pthread_sigmask(SIG_SETMASK, nullptr, &seen); });
    writer.join();
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGXCPU, SIGALRM, SIGTSTP,
                       SIGTTOU, SIGCONT, SIGWINCH}) {
        EXPECT_EQ(sigismember(&seen, signal), 1) << signal;
    }
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE, SIGXFSZ}) {
        EXPECT_EQ(sigismember(&seen, signal), 0) << signal;
    }
}

TEST(PosixTerminal, TheRestoreBytesOfAnInterruptWaitForATerminalThatTakesThemLate) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    Child child(
        [](PosixTerminal& host) {
            host.setInterruptHandling(InterruptHandling::EndAtOnce);
            host.setRestore(kRestore);
            // Standard output full to the last byte, as a terminal that reads nothing now.
            const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
            ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
            const std::string block(4096, 'x');
            while (::write(STDOUT_FILENO, block.data(), block.size()) > 0) {
            }
            while (::write(STDOUT_FILENO, "x", 1) == 1) {
            }
            ::fcntl(STDOUT_FILENO, F_SETFL, flags);
            Child::tell("full|");
            ::raise(SIGTERM);
            ::_exit(99);
        },
        out[1]);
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

TEST(PosixTerminal, AnInterruptEndsAtOnceAlsoWhileOutputIsStopped) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    const struct termios original = pty.modes();
    ASSERT_EQ(::tcflow(pty.slave, TCOOFF), 0);  // as after Ctrl-S
    Child child(
        [](PosixTerminal& host) {
            host.setInterruptHandling(InterruptHandling::EndAtOnce);
            host.beginLive();
            host.setRestore(kRestore);
            // The writer blocks on the stopped terminal.
            std::thread writer =
                host.startThread([&host] { (void)host.writeStdout(std::string(200000, 'x')); });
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

// ---- The key wait -----------------------------------------------------------------------

// A key wait on a pseudo-terminal as standard input, standard output elsewhere.
struct KeyWait {
    explicit KeyWait(Pty& terminal) : pty(terminal), original(terminal.modes()) {}

    // In the child: the key wait with the terminal `slave` as standard input, as the run
    // waits after a plain report, once the parent is told it is about to wait.
    static void waitForKeyOn(int slave, PosixTerminal& host) {
        ::dup2(slave, STDIN_FILENO);
        host.setInterruptHandling(InterruptHandling::EndAtOnce);
        Child::tell("waiting|");
        host.waitForKey();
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

// ---- Standard output --------------------------------------------------------------------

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
            preparePosixProcess();  // a write to a closed pipe must not end the process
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
            const OutputResult result = host.writeStdout("some bytes");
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
        const bool whole = host.writeStdout(big).outcome == OutputOutcome::Written;
        (void)host.writeStdout("");
        (void)host.writeStdout(whole ? "end" : "failed");
    });
    EXPECT_EQ(child.readAll(), big + "end");
    EXPECT_EQ(exitStatus(child.wait()), 0);
}

TEST(PosixTerminal, ClosedStandardDescriptorsAreOpenedOnDevNull) {
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    Child child([&null](PosixTerminal&) {
        ::close(STDIN_FILENO);
        ::close(STDOUT_FILENO);
        ::close(STDERR_FILENO);
        preparePosixProcess();
        std::string seen;
        for (int fd = 0; fd <= 2; ++fd) {
            struct stat st {};
            const bool onNull =
                ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == null.st_rdev;
            const int access = ::fcntl(fd, F_GETFL) & O_ACCMODE;
            const bool rightWay = access == (fd == 0 ? O_RDONLY : O_WRONLY);
            seen += onNull && rightWay ? "null " : "other ";
        }
        const int next = ::open("/dev/null", O_RDONLY);
        seen += next > 2 ? "next>2 " : "next<=2 ";
        struct sigaction pipe {};
        struct sigaction size {};
        ::sigaction(SIGPIPE, nullptr, &pipe);
        ::sigaction(SIGXFSZ, nullptr, &size);
        seen += pipe.sa_handler == SIG_IGN && size.sa_handler == SIG_IGN ? "ignored" : "handled";
        Child::tell(seen);
    });
    EXPECT_EQ(child.readAll(), "null null null next>2 ignored");
    EXPECT_EQ(exitStatus(child.wait()), 0);
}

TEST(PosixTerminal, OnlyATerminalWithAUsableTermIsDrawnOn) {
    struct Case {
        const char* term;  // nullptr: not set
        bool onPty;
        bool drawn;
    };
    const Case cases[] = {
        {"xterm-256color", true, true}, {nullptr, true, false},
        {"dumb", true, false},          {"", true, false},
        {"xterm", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term ? c.term : "(unset)");
        Pty pty;
        ASSERT_GE(pty.slave, 0);
        Child child(
            [&c](PosixTerminal& host) {
                if (c.term == nullptr) {
                    ::unsetenv("TERM");
                } else {
                    ::setenv("TERM", c.term, 1);
                }
                Child::tell(host.stdoutIsTerminal() ? "drawn" : "not drawn");
            },
            c.onPty ? pty.slave : -1);
        EXPECT_EQ(child.readAll(), c.drawn ? "drawn" : "not drawn");
        EXPECT_EQ(exitStatus(child.wait()), 0);
    }
}

TEST(PosixTerminal, PipeHasTheScreenSize) {
    Child child([](PosixTerminal& host) {
        const TerminalSize size = host.size();
        Child::tell(std::to_string(size.rows) + "x" + std::to_string(size.columns));
    });
    EXPECT_EQ(child.readAll(), "25x80");
}

TEST(PosixTerminal, ColourUnlessNoColorIsSetAndNotEmpty) {
    const char* old = ::getenv("NO_COLOR");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    struct Case {
        const char* value;  // nullptr: not set
        bool color;
    };
    for (const Case& c :
         {Case{nullptr, true}, Case{"", true}, Case{"1", false}, Case{"no", false}}) {
        if (c.value == nullptr) {
            ::unsetenv("NO_COLOR");
        } else {
            ::setenv("NO_COLOR", c.value, 1);
        }
        EXPECT_EQ(colourWanted(), c.color) << (c.value ? c.value : "(unset)");
    }
    if (saved) {
        ::setenv("NO_COLOR", saved->c_str(), 1);
    } else {
        ::unsetenv("NO_COLOR");
    }
}

// ---- System calls with scripted answers --------------------------------------------------

using test::Answer;
using test::Call;
using test::failWith;
using test::onlyBytes;

// Standard output on a pipe while it lives; `taken` puts standard output back and gives what
// arrived on the pipe.
class StdoutOnPipe {
  public:
    StdoutOnPipe() {
        std::fflush(stdout);
        int fds[2];
        if (::pipe(fds) != 0) return;
        read_ = fds[0];
        saved_ = ::dup(STDOUT_FILENO);
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[1]);
    }
    ~StdoutOnPipe() {
        putBack();
        if (read_ >= 0) ::close(read_);
    }
    StdoutOnPipe(const StdoutOnPipe&) = delete;
    StdoutOnPipe& operator=(const StdoutOnPipe&) = delete;

    std::string taken() {
        putBack();
        std::string got;
        char buffer[4096];
        for (ssize_t n; (n = ::read(read_, buffer, sizeof buffer)) > 0;) {
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

  private:
    void putBack() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    int read_ = -1;
    int saved_ = -1;
};

const std::string kFrame = "\x1b[1;1H\x1b[0;37;44mDIR.LST\x1b[13;1H  1 record";

struct WriteCase {
    const char* what;
    std::vector<Answer> writes;  // every write made; one more fails the test
    int polls;                   // waits for the descriptor to take more
    std::size_t arrived;         // bytes of kFrame that arrive, in order
    OutputOutcome outcome;
    const char* reason;
};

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
        calls.scriptOnly(Call::Write, c.writes);
        calls.scriptOnly(Call::Poll, std::vector<Answer>(static_cast<std::size_t>(c.polls)));
        PosixTerminal host(calls.table());
        OutputResult result;
        std::string arrived;
        std::string thrown;
        {
            StdoutOnPipe out;
            try {
                result = host.writeStdout(kFrame);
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
            calls.scriptOnly(Call::Read, c.reads);
            PosixTerminal host(calls.table());
            host.waitForKey();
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
        host.setInterruptHandling(InterruptHandling::EndAtOnce);
        host.setRestore(kRestore);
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
                host.setInterruptHandling(InterruptHandling::Record);
                host.beginLive();
                calls.script(Call::Write, c.writes);
                if (!c.polls.empty()) calls.script(Call::Poll, c.polls);
                const OutputResult sent = host.writeStdout("frame");
                const char* outcome = sent.outcome == OutputOutcome::Written  ? "written"
                                      : sent.outcome == OutputOutcome::Failed ? "failed"
                                                                              : "withheld";
                Child::tell(std::string(outcome) + " " + std::to_string(calls.count(Call::Write)) +
                            " " + std::to_string(calls.count(Call::Poll)) + "|");
                host.endLive();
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
