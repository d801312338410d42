/*
 * Checks what a terminal host writes and how it ends on signals, mostly from outside the process,
 * because an interrupt is expected to end the process that receives it. A helper forks, points the
 * child's standard output at a pipe, runs the test body there and hands the collected bytes and
 * exit status back to the parent, which does the checking. Only the colour test runs in the test
 * process itself, so it has to put the environment back.
 */
#include "host/posix_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace quenlo {
namespace {

struct ChildResult {
    // Stays -1 for a child killed by a signal, which tells default signal death apart from the
    // host's own exit with 128 plus the signal number.
    int status = -1;  // exit status; -1 when the child did not exit normally
    std::string output;
};

// Runs `body` in a child process whose standard output is a pipe, and collects what it
// writes there and its exit status. The body ends the child itself or returns for status 0.
ChildResult inChild(const std::function<void(PosixTerminal&)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        {
            // The inner scope destroys the host before _exit, which runs no destructors. A body
            // that calls _exit itself skips that destruction.
            PosixTerminal host;
            body(host);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent's write end must be closed by now, or the read below would never see end of file.
    // Reading also comes before waitpid, because a child with more output than the pipe holds
    // cannot finish until someone drains it.
    ChildResult result;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) != 0) {
        // An interrupted read gives -1, adds nothing and is tried again; only 0, end of file, ends
        // the loop.
        if (n > 0) result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

TEST(PosixTerminal, InterruptWritesTheRestoreBytesAndExits) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const ChildResult child = inChild([signal](PosixTerminal& host) {
            host.setInterruptRestore("stale");
            // Replaces the earlier bytes rather than adding to them, so "stale" must not show up
            // in the output.
            host.setInterruptRestore("\x1b[0m\x1b[13;1H\x1b[?7h\x1b[?25h");
            ::raise(signal);
            ::_exit(99);
        });
        // For SIGTERM, number 15, this is 143. A status of 99 would mean that raise returned and
        // the body went on.
        EXPECT_EQ(child.status, 128 + signal);
        EXPECT_EQ(child.output, "\x1b[0m\x1b[13;1H\x1b[?7h\x1b[?25h");
    }
}

TEST(PosixTerminal, InterruptWithNothingToRestoreStillExits) {
    const ChildResult child = inChild([](PosixTerminal& host) {
        host.setInterruptRestore("\x1b[0m");
        // Clearing the bytes must not bring back the default action, which would kill the child
        // and leave the status at -1.
        host.setInterruptRestore("");
        ::raise(SIGTERM);
        ::_exit(99);
    });
    EXPECT_EQ(child.status, 128 + SIGTERM);
    EXPECT_EQ(child.output, "");
}

TEST(PosixTerminal, IgnoredSignalStaysIgnored) {
    const ChildResult child = inChild([](PosixTerminal& host) {
        ::signal(SIGHUP, SIG_IGN);
        // The signal is already ignored when this call is made, so the call must not put a handler
        // in place of that choice.
        host.setInterruptRestore("restore");
        ::raise(SIGHUP);
        host.writeStdout("still running");
    });
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.output, "still running");
}

TEST(PosixTerminal, LargeWritesArriveWholeThroughAFullNonBlockingPipe) {
    std::string big;
    // The repeating alphabet makes a lost, doubled or misplaced piece show up in the comparison,
    // which a run of one letter would hide.
    for (int i = 0; i < 300000; ++i) big += static_cast<char>('a' + i % 26);
    const ChildResult child = inChild([&big](PosixTerminal& host) {
        // More than a pipe holds, without blocking: partial writes and "try again" on the way.
        ::fcntl(STDOUT_FILENO, F_SETFL, ::fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
        host.writeStdout(big);
        // An empty write must return and add nothing, even while the pipe is full.
        host.writeStdout("");
        host.writeStdout("end");
    });
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.output, big + "end");
}

TEST(PosixTerminal, PipeIsNoTerminalAndHasTheScreenSize) {
    const ChildResult child = inChild([](PosixTerminal& host) {
        const TerminalSize size = host.terminalSize();
        host.writeStdout(host.stdoutIsTerminal() ? "terminal " : "pipe ");
        host.writeStdout(std::to_string(size.rows) + "x" + std::to_string(size.columns));
    });
    EXPECT_EQ(child.output, "pipe 25x80");
}

TEST(PosixTerminal, ColourUnlessNoColorIsSetAndNotEmpty) {
    const char* old = ::getenv("NO_COLOR");
    // Copied into a string because setenv and unsetenv may invalidate the pointer from getenv.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    // One host serves all cases, so colorWanted has to look at the variable on each call and not
    // remember it from construction.
    PosixTerminal host;
    struct Case {
        const char* value;  // nullptr: not set
        bool color;
    };
    // Only emptiness counts, not meaning: "no" turns colour off just as "1" does.
    for (const Case& c :
         {Case{nullptr, true}, Case{"", true}, Case{"1", false}, Case{"no", false}}) {
        if (c.value == nullptr) {
            ::unsetenv("NO_COLOR");
        } else {
            ::setenv("NO_COLOR", c.value, 1);
        }
        EXPECT_EQ(host.colorWanted(), c.color) << (c.value ? c.value : "(unset)");
    }
    if (saved) {
        ::setenv("NO_COLOR", saved->c_str(), 1);
    } else {
        ::unsetenv("NO_COLOR");
    }
}

}  // namespace
}  // namespace quenlo
