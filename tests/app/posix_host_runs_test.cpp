// SPDX-License-Identifier: MIT
// Whole runs in a forked child of this process on the native POSIX host, its files and its
// terminal, every system call through one scripted table: the faults of the system a real
// run seldom meets, where the process's own descriptors or its terminal matter.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/run.h"
#include "host/posix/process.h"
#include "support/expected_screen.h"
#include "support/forked_child.h"
#include "support/scripted_calls.h"
#include "support/terminal_replay.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

using namespace std::chrono_literals;

// The exit status of the child `pid` once it has ended, within the tests' patience; -1 when
// it has not, or did not exit.
int endedWith(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + kChildPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(5ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

// In the child: the whole run in `directory` on `host`, and the process ends with its status.
[[noreturn]] void runAndExit(ScriptedHost& host, const std::string& directory) {
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::_exit(runQuenlo("q.cfg", host.files, host.terminal.terminal()));
}

// Bells to standard output and the screen at the end go to descriptors 0 to 2 opened on
// /dev/null first: a plain report written while a data file is open lands in no data file.
TEST(PosixHostRuns, WithTheStandardDescriptorsClosedAPlainReportLandsInNoDataFile) {
    TempDir dir;
    const std::string longLine(600, 'L');
    writeFile(dir / "q.cfg", configFile(sample::configuration("DIR.LST", longLine)));
    writeFile(dir / "DIR.LST", sample::list(3));
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) ::close(fd);
        ScriptedHost host;
        // 2.dat stays open after its store fails; closing DIR.LST then fails too, and that
        // failure's plain report is written while 2.dat is open.
        host.calls.scriptOn(Call::Write, "2.dat", {failWith(EIO)});
        host.calls.scriptOn(Call::Close, "DIR.LST", {failWith(EIO)});
        preparePosixProcess(host.calls.table());
        runAndExit(host, dir.path());
    }
    ASSERT_GT(pid, 0);
    EXPECT_EQ(endedWith(pid), 57);
    EXPECT_EQ(readFile(dir / "1.dat"), sample::expectedDataFile(1, longLine));
    EXPECT_EQ(readFile(dir / "2.dat"), "");
    EXPECT_EQ(entries(dir.path()),
              (std::vector<std::string>{"1.dat", "2.dat", "DIR.LST", "q.cfg"}));
    EXPECT_EQ(readFile(dir / "DIR.LST"), sample::list(3));
}

// The screen of a terminal as text, row by row.
std::u32string screenText(const TerminalReplay& terminal) {
    std::u32string text;
    for (int row = 1; row <= terminal.rows(); ++row) {
        text += terminal.text(row, 1, terminal.columns()) + U"\n";
    }
    return text;
}

// A blank directory path in record 2 is shown in the box; closing DIR.LST at the end then
// fails, and that failure is written as the plain report before the key wait, which Ctrl-C
// ends: the terminal's modes are put back, its cursor shown after the report's last text.
TEST(PosixHostRuns, CtrlCAtTheKeyWaitAfterAPlainReportEndsWithTheModesRestored) {
    TempDir dir;
    writeFile(dir / "q.cfg", configFile(sample::configuration("DIR.LST")));
    writeFile(dir / "DIR.LST", sample::list(1) + record("", "D:\\X", "blank"));
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    struct winsize size = {25, 80, 0, 0};
    ASSERT_EQ(::ioctl(pty.master, TIOCSWINSZ, &size), 0);
    const struct termios original = pty.modes();
    const std::string terminalName = ::ptsname(pty.master);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A session of its own, with the pseudo-terminal as its controlling terminal: Ctrl-C
        // there interrupts the run.
        ::setsid();
        const int terminal = ::open(terminalName.c_str(), O_RDWR);
        if (terminal < 0) ::_exit(125);
        for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) ::dup2(terminal, fd);
        if (terminal > STDERR_FILENO) ::close(terminal);
        ::setenv("TERM", "xterm-256color", 1);
        ScriptedHost host;
        host.calls.scriptOn(Call::Close, "DIR.LST", {failWith(EIO)});
        runAndExit(host, dir.path());
    }
    ASSERT_GT(pid, 0);
    // Started after the fork: a child forked beside a running thread might find a lock of
    // that thread taken for good.
    TerminalReader reader(pty.master);
    const std::string prompt = "Hit any key to return to system";
    const auto deadline = std::chrono::steady_clock::now() + kChildPatience;
    while (reader.received().find(prompt) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_NE(reader.received().find(prompt), std::string::npos) << reader.received();
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0);  // waiting for the key
    ASSERT_EQ(::write(pty.master, "\x03", 1), 1);
    EXPECT_EQ(endedWith(pid), 128 + SIGINT);
    TerminalReplay terminal(25, 80);
    terminal.feed(reader.stop());
    const std::u32string text = screenText(terminal);
    EXPECT_NE(text.find(U"Unknown error code [ 5 ] please notify author"), std::u32string::npos);
    EXPECT_NE(text.find(U"Device I/O error in line 0 of module QUENLO"), std::u32string::npos);
    EXPECT_TRUE(sameModes(pty.modes(), original));
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_EQ(terminal.rendition(), Rendition{});  // what the shell writes next: its colours
    // The cursor stays after the report's last text.
    const std::u32string row = terminal.text(terminal.cursorRow(), 1, terminal.columns());
    EXPECT_NE(row.find(U"Hit any key to return to system"), std::u32string::npos);
    EXPECT_EQ(terminal.cursorColumn(), static_cast<int>(prompt.size()) + 1);
    EXPECT_EQ(readFile(dir / "1.dat"), sample::expectedDataFile(1));
}

}  // namespace
}  // namespace quenlo::test
