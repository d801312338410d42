// SPDX-License-Identifier: MIT
// The built program with its standard streams as users and scripts leave them: a file size
// limit, a full device, a pipe without reader, closed descriptors, bells in every field on a
// pipe and on a terminal, a terminal that cannot be drawn on. Each run is checked for its
// exit status, its data files, its screen and its line on standard error.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/expected_screen.h"
#include "support/program_under_test.h"
#include "support/terminal_replay.h"
#include "support/test_support.h"

// Runs the built program in forked children whose standard streams are arranged beforehand, then
// checks exit status, data files, screen and standard error. Tests fill in a Launch, optionally
// add faults through a preloaded library, and launch() starts the child, drains its pipes and
// turns the way it ended into one number. Tests that need a terminal use runOnPty() instead, which
// collects the raw bytes sent to a pseudo-terminal. The fixture supplies a temporary directory
// with a configuration, and each test writes the list before its run if it needs one.
extern char** environ;

namespace quenlo::test {
namespace {

using sample::dataName;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// ---- Starting the program with its streams set up -----------------------------------------

enum class Stream {
    Pipe,        // read by the test
    ReaderGone,  // a pipe whose reading end is closed before the program starts
    // The descriptor does not exist in the child, so a file opened later may be given its number.
    Closed,
    // Every write to /dev/full fails with ENOSPC, which stands in for a full disk.
    DevFull,
    DevNull,
    File,  // Launch::outputFile, created or emptied
};

// The defaults describe an ordinary run: q.cfg as the argument, nothing to read on standard input,
// and both outputs collected by the test.
struct Launch {
    std::vector<std::string> args{"q.cfg"};
    // Left empty, the child stays in the test's own current directory.
    std::string directory;
    std::vector<std::string> before;  // a program that runs quenlo: {"prlimit", ...}
    Stream in = Stream::DevNull;
    Stream out = Stream::Pipe;
    Stream err = Stream::Pipe;
    // launch() hands this path to descriptor 1 only, so Stream::File is meant for `out` and not
    // for `in` or `err`.
    std::string outputFile;
    // The complete environment of the child, not additions to the test's own; anything missing
    // here is missing in the program.
    std::vector<std::string> environment = currentEnvironment(programEnvironment());
};

// A status of -1 means that the pipes could not be made and nothing was run.
struct Launched {
    int status = -1;
    std::string output;
    std::string errors;
    // Borrows RunResult's splitting, so screens captured here are cut into rows like those of the
    // other tests.
    std::vector<std::string> rows() const { return RunResult{status, output}.rows(); }
};

// Puts `stream` on descriptor `fd` in the child; `pipeEnd` is the writing end of its pipe.
void placeStream(Stream stream, int fd, int pipeEnd, const std::string& file = {}) {
    // Runs in the child between fork and exec and reports no failure of its own; a stream that
    // could not be placed shows up only in what the run does.
    switch (stream) {
        case Stream::File: {
            // O_TRUNC matters because successive cases write to the same file name: without it the
            // tail of a longer earlier screen could remain.
            const int opened = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(opened, fd);
            ::close(opened);
            break;
        }
        case Stream::Pipe:
        // Handled like Pipe here: the difference is made in launch(), which closes the reading end
        // before the fork.
        case Stream::ReaderGone:
            ::dup2(pipeEnd, fd);
            break;
        case Stream::Closed:
            ::close(fd);
            break;
        case Stream::DevFull:
        case Stream::DevNull: {
            const int opened = ::open(stream == Stream::DevFull ? "/dev/full" : "/dev/null",
                                      fd == 0 ? O_RDONLY : O_WRONLY);
            ::dup2(opened, fd);
            ::close(opened);
            break;
        }
    }
}

// The command line is `before`, then the program's words, then `args`, such as prlimit --fsize=120
// -- PROGRAM q.cfg. Returns only after both pipes have ended and the child has been waited for, so
// the data files can be read at once.
Launched launch(const Launch& how) {
    std::vector<std::string> words = how.before;
    for (const std::string& word : programWords()) words.push_back(word);
    words.insert(words.end(), how.args.begin(), how.args.end());
    int out[2];
    int err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
    // No reader from the start: the program's first write fails.
    if (how.out == Stream::ReaderGone) ::close(out[0]);
    // From here to exec the child ends only through _exit, so it never runs the test program's
    // exit handlers or flushes its copied buffers. 126 means that the directory could not be
    // entered, 127 that the program could not be started.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!how.directory.empty() && ::chdir(how.directory.c_str()) != 0) ::_exit(126);
        // The writing ends are copied to 10 or above before 0 to 2 are rearranged. If the test
        // itself began with a standard descriptor closed, a pipe may sit on that number, and
        // placing a stream there would destroy it.
        const int outEnd = ::fcntl(out[1], F_DUPFD, 10);
        const int errEnd = ::fcntl(err[1], F_DUPFD, 10);
        // Standard input has no pipe, hence -1: Pipe and ReaderGone are not usable for `in`.
        placeStream(how.in, 0, -1);
        placeStream(how.out, 1, outEnd, how.outputFile);
        placeStream(how.err, 2, errEnd);
        // Drops the pipe copies and whatever the test had open up to 63. It must come after the
        // streams are placed, since those are made from the copies at 10 and above.
        for (int fd = 3; fd < 64; ++fd) ::close(fd);
        std::vector<char*> argv;
        // exec takes pointers to writable characters, so the strings they point into have to stay
        // alive and unmoved until the call.
        std::vector<std::string> wordsCopy = words;
        for (auto& w : wordsCopy) argv.push_back(w.data());
        argv.push_back(nullptr);
        std::vector<std::string> envCopy = how.environment;
        std::vector<char*> envp;
        for (auto& e : envCopy) envp.push_back(e.data());
        envp.push_back(nullptr);
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    Launched result;
    std::vector<struct pollfd> open;
    // With ReaderGone this end is already closed, and its number must be neither polled nor closed
    // again.
    if (how.out != Stream::ReaderGone) open.push_back({out[0], POLLIN, 0});
    open.push_back({err[0], POLLIN, 0});
    // Both pipes are drained together. Reading one to its end first could hang: the child would
    // block on the other once that was full, and never close the first.
    while (!open.empty()) {
        if (::poll(open.data(), open.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (auto it = open.begin(); it != open.end();) {
            // Anything but zero leads to a read, including a bare POLLHUP, whose read returns 0
            // and so retires the pipe.
            if (it->revents == 0) {
                ++it;
                continue;
            }
            char buffer[65536];
            const ssize_t n = ::read(it->fd, buffer, sizeof buffer);
            if (n > 0) {
                (it->fd == out[0] ? result.output : result.errors)
                    .append(buffer, static_cast<std::size_t>(n));
                ++it;
            } else {
                ::close(it->fd);
                // End of file and a read error both end the stream; erase returns the next
                // element, so the iterator is not advanced here.
                it = open.erase(it);
            }
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A death by signal is reported as shells do, 128 plus its number: SIGKILL, 9, gives 137,
    // which cannot be mistaken for one of the program's own codes in these tests.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// A tool counts as installed only if it exits with 0 on --version; tests use this to skip rather
// than fail on machines without it.
bool installed(const std::string& program) {
    return runProgram({program, "--version"}, "", currentEnvironment()).status == 0;
}

// A list of `records` records whose three fields are full of bells.
std::string bellList(int records) {
    std::string list;
    for (int n = 1; n <= records; ++n) {
        // 30 + 30 + 35 = 95 bells a record, the number that the count of gathered bells relies on.
        list += record(std::string(30, '\a'), std::string(30, '\a'), std::string(35, '\a'));
    }
    return list;
}

// The data file keeps every bell as a plain byte, whatever the program does with them on its
// output. The order is path, description, then disk path, so the run of 35 comes before the last
// run of 30.
std::string bellDataFile(int n) {
    return dataFile({std::string(30, '\a'), std::string(35, '\a'), "two", "three",
                     std::to_string(n) + ".htm", "file:///" + std::string(30, '\a'), "five", "six",
                     "seven"});
}

class BlackboxStreams : public ConversionTest {
  protected:
    void SetUp() override {
        board_.configure(sample::configuration("DIR.LST"));
        how_.directory = board_.path();
    }
    void expectSampleFiles(int complete) const {
        for (int n = 1; n <= complete; ++n) {
            ASSERT_EQ(readFile(board_ / dataName(n)), sample::expectedDataFile(n)) << dataName(n);
        }
    }
    Launch how_;
};

// ---- File size limit, full device, pipe without reader -----------------------------------

TEST_F(BlackboxStreams, AFileSizeLimitIsADiskFullWithTheEarlierFilesComplete) {
    QUENLO_SKIP_UNDER_WINE("a file size limit is a POSIX one: its SIGXFSZ ends the Wine process");
    if (!installed("prlimit")) GTEST_SKIP() << "prlimit is not installed";
    // Records 1 and 2 give small files, record 3 one past the limit.
    const std::string long3 = std::string(30, 'P');
    board_.writeList(sample::list(2) + record(long3, long3, std::string(35, 'D')));
    const std::string third = dataFile({long3, std::string(35, 'D'), "two", "three", "3.htm",
                                        "file:///" + long3, "five", "six", "seven"});
    const std::size_t limit = 120;
    ASSERT_LT(sample::expectedDataFile(2).size(), limit);
    ASSERT_GT(third.size(), limit);
    how_.before = {"prlimit", "--fsize=" + std::to_string(limit), "--"};

    const Launched run = launch(how_);
    EXPECT_EQ(run.status, 61);
    const std::vector<std::string> rows = run.rows();
    ASSERT_EQ(rows.size(), 25u) << run.output;
    EXPECT_THAT(rows[14], HasSubstr("[ 61 ]"));
    expectSampleFiles(2);
    EXPECT_EQ(readFile(board_ / "3.dat"), third.substr(0, limit));
    EXPECT_THAT(run.errors, MatchesRegex("quenlo: error 61 \\(Disk full\\)(: [^\n]*)?\n"));
}

TEST_F(BlackboxStreams, AFullStandardOutputIs61AndTheConversionRunsToItsEnd) {
    board_.writeList(sample::list(5));
    how_.out = Stream::DevFull;
    const Launched run = launch(how_);
    EXPECT_EQ(run.status, 61);
    expectSampleFiles(5);
    EXPECT_EQ(run.errors, "quenlo: error 61 (Disk full): standard output: " +
                              hostReason("No space left on device", "Disk full.") + "\n");
}

TEST_F(BlackboxStreams, APipeWithoutReaderIs57AndEveryDataFileIsWritten) {
    // Bells in every field: the first of them already goes to standard output.
    board_.writeList(bellList(200));
    how_.out = Stream::ReaderGone;
    const Launched run = launch(how_);
    EXPECT_EQ(run.status, 57);
    for (int n = 1; n <= 200; ++n) {
        ASSERT_EQ(readFile(board_ / dataName(n)), bellDataFile(n)) << n;
    }
    EXPECT_FALSE(fileExists(board_ / dataName(201)));
    EXPECT_EQ(run.errors, "quenlo: error 57 (Device I/O error): standard output: " +
                              hostReason("Broken pipe", "Pipe not connected.") + "\n");
}

// Two failures in one run: the missing configuration decides the status, and both are reported, in
// the order in which they happened.
TEST_F(BlackboxStreams, AFailureOfItsOwnGoesBeforeAFailingStandardOutput) {
    how_.args = {"missing.cfg"};
    how_.out = Stream::DevFull;
    const Launched run = launch(how_);
    EXPECT_EQ(run.status, 53);
    const std::vector<std::string> expected = {
        "quenlo: error 53 \\(File not found\\)(: [^\n]*)?",
        "quenlo: error 61 \\(Disk full\\): standard output: " +
            hostReason("No space left on device", "Disk full\\.")};
    std::vector<std::string> lines;
    std::istringstream in(run.errors);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Checked before lines are indexed, and proof that no third message follows.
    ASSERT_EQ(lines.size(), 2u) << run.errors;
    EXPECT_THAT(lines[0], MatchesRegex(expected[0]));
    EXPECT_THAT(lines[1], MatchesRegex(expected[1]));
}

// A full medium's line and screen: tests/blackbox/failures_test.cpp, on a real full medium.
TEST_F(BlackboxStreams, WithOutputToAFileTheLineGoesToStandardErrorAndTheScreenToTheFile) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string list;
        std::string pattern;  // of the line on standard error
        int status;
    };
    const Case cases[] = {
        {"a missing configuration",
         {"missing.cfg"},
         sample::list(1),
         "quenlo: error 53 \\(File not found\\)(: [^\n]*)?\n",
         53},
        {"a directory as the list",
         {"dir.cfg"},
         sample::list(1),
         "quenlo: error 75 \\(Path/File access error\\): 'LISTDIR': " +
             hostReason("Is a directory", "Access denied\\.") + "\n",
         75},
        // 0x9B is the 8-bit escape sequence introducer: shown as the screen shows it, ¢.
        {"a missing list whose name holds byte 0x9B",
         {"c1.cfg"},
         sample::list(1),
         "quenlo: error 53 \\(File not found\\): '\u00a2X\\.LST': " +
             hostReason("No such file or directory \\(looked for '[^\n]*/\u00a2X\\.LST'\\)",
                        "File not found\\.") +
             "\n",
         53},
        {"a blank directory path",
         {"q.cfg"},
         sample::list(2) + record("", "D:\\", "blank"),
         "quenlo: error 5 \\(Illegal function call\\): record 3: the directory path is blank\n",
         5},
    };
    std::filesystem::create_directory(board_ / "LISTDIR");
    writeFile(board_ / "dir.cfg", configFile(sample::configuration("LISTDIR")));
    writeFile(board_ / "c1.cfg", configFile(sample::configuration("\x9bX.LST")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        board_.writeList(c.list);
        Launch how = how_;
        how.args = c.args;
        how.out = Stream::File;
        how.outputFile = board_ / "screen.txt";
        const Launched run = launch(how);
        EXPECT_EQ(run.status, c.status);
        EXPECT_THAT(run.errors, MatchesRegex(c.pattern));
        // Exactly the 25 lines of the screen.
        const std::string screen = readFile(how.outputFile);
        EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 25);
        const std::vector<std::string> rows = RunResult{run.status, screen}.rows();
        ASSERT_EQ(rows.size(), 25u);
        EXPECT_THAT(rows[14], HasSubstr("[ " + std::to_string(c.status) + " ]"));
    }
}

// ---- Closed standard descriptors ----------------------------------------------------------

// A plain report while a data file is open, with the descriptors closed: in process, its
// faults scripted (tests/app/posix_host_runs_test.cpp).
TEST_F(BlackboxStreams, WithItsStandardDescriptorsClosedNothingLandsInADataFile) {
    QUENLO_SKIP_UNDER_WINE(
        "Wine's own descriptors (the directory, the Wine server's socket) take the closed "
        "numbers 0 to 2 before quenlo.exe starts");
    struct Case {
        const char* what;
        std::string list;
        std::string line2;  // of the configuration
        int status;
        std::vector<std::string> files;  // the data files, in order, as they must end
    };
    const Case cases[] = {
        // Bells to standard output during the walk, a failure's line to standard error at
        // its end.
        {"bells, then a blank directory path",
         bellList(3) + record("", "D:\\", "blank"),
         "two",
         5,
         {bellDataFile(1), bellDataFile(2), bellDataFile(3)}},
        {"a whole conversion",
         sample::list(3),
         "two",
         0,
         {sample::expectedDataFile(1), sample::expectedDataFile(2), sample::expectedDataFile(3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Board board;
        board.configure(sample::configuration("DIR.LST", c.line2));
        board.writeList(c.list);
        Launch how;
        how.directory = board.path();
        how.in = Stream::Closed;
        how.out = Stream::Closed;
        how.err = Stream::Closed;
        const Launched run = launch(how);
        EXPECT_EQ(run.status, c.status);
        std::vector<std::string> names;
        for (std::size_t n = 1; n <= c.files.size(); ++n) {
            names.push_back(dataName(static_cast<int>(n)));
            EXPECT_EQ(readFile(board / names.back()), c.files[n - 1]) << names.back();
        }
        names.insert(names.end(), {"DIR.LST", "q.cfg"});
        EXPECT_EQ(entries(board.path()), names);
        EXPECT_EQ(readFile(board / "q.cfg"), configFile(sample::configuration("DIR.LST", c.line2)));
        EXPECT_EQ(readFile(board / "DIR.LST"), c.list);
    }
}

// ---- Bells gathered -------------------------------------------------------------------------

// The write calls to descriptor 1 in an strace -ttt log, and the time from its first line
// (the program's start) to its last (its end).
struct WriteTrace {
    int writes = 0;
    double seconds = 0;
};

WriteTrace traceWrites(const std::string& log) {
    // Groups: time, call name, and first argument if it is a number. "812 100.250 write(1, ..."
    // gives 100.250, write and 1; the leading process number is there only when strace follows
    // children, and execve matches without a third group.
    static const std::regex line(R"(^(?:\d+ +)?(\d+\.\d+) (\w+)\((\d+)?)");
    WriteTrace trace;
    std::istringstream in(log);
    double first = -1;
    double last = 0;
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        // Skips lines without a call name, such as the "resumed" half of an interrupted call, so
        // that such a write is counted once.
        if (!std::regex_search(text, m, line)) continue;
        const double at = std::stod(m[1]);
        if (first < 0) first = at;
        last = at;
        if (m[2] == "write" && m[3] == "1") ++trace.writes;
    }
    // A log without a matching line gives 0 seconds instead of a negative time.
    trace.seconds = first < 0 ? 0 : last - first;
    return trace;
}

TEST_F(BlackboxStreams, BellsToAPipeAreWrittenAllButGathered) {
    QUENLO_SKIP_UNDER_WINE(
        "strace of the Wine process does not count quenlo.exe's writes as the program's");
    if (!installed("strace")) GTEST_SKIP() << "strace is not installed";
    constexpr int kRecords = 3000;
    board_.writeList(bellList(kRecords));
    how_.before = {"strace", "-f",
                   "-qq",    "-ttt",
                   "-e",     "trace=execve,write,exit_group",
                   "-e",     "signal=none",
                   "-o",     board_ / "strace.log"};
    how_.environment.push_back("ASAN_OPTIONS=detect_leaks=0");  // no leak check under ptrace
    const Launched run = launch(how_);
    ASSERT_EQ(run.status, 0) << run.errors;
    // Every beep is there, before the dump: 95 bells a record.
    const std::string bells = run.output.substr(0, run.output.find_first_not_of('\a'));
    EXPECT_EQ(bells.size(), static_cast<std::size_t>(kRecords) * 95);
    EXPECT_EQ(run.rows().size(), 25u);
    // A few writes per frame period of about 33 ms, however many beeps: one write per beep
    // would be 285,000.
    const WriteTrace trace = traceWrites(readFile(board_ / "strace.log"));
    const double periods = trace.seconds / 0.033 + 2;
    EXPECT_LE(trace.writes, 3 * periods) << trace.writes << " writes in " << trace.seconds << " s";
    EXPECT_GE(trace.writes, 2);  // bells, then the dump
}

// ---- On a pseudo-terminal -------------------------------------------------------------------

struct PtyRun {
    // Stays -1 when no pseudo-terminal could be set up, which the tests then report as a wrong
    // status.
    int status = -1;
    std::string received;
    double seconds = 0;
};

// Runs quenlo with all three standard streams on a fresh 80 x 25 pseudo-terminal and collects
// everything the terminal received.
PtyRun runOnPty(const std::string& directory, std::vector<std::string> environment) {
    PtyRun result;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    // A pseudo-terminal's other side can be opened only after both grantpt and unlockpt have
    // succeeded.
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return result;
    // ptsname returns a buffer that later calls may overwrite, so the name is copied at once.
    const std::string slaveName = ::ptsname(master);
    const struct winsize size = {25, 80, 0, 0};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Opened in the child alone. If the parent held it as well, the terminal would outlive the
        // program and the reading loop below would never end.
        const int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
        ::ioctl(slave, TIOCSWINSZ, &size);
        for (int fd = 0; fd <= 2; ++fd) ::dup2(slave, fd);
        for (int fd = 3; fd < 64; ++fd) ::close(fd);
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        std::vector<char*> envp;
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        // Started with execve, which does not search PATH as launch() does, so the first of these
        // words must be a path.
        std::vector<std::string> words = programWords();
        words.emplace_back("q.cfg");
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) {
            result.received.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO once the program and its terminal are gone
        }
    }
    // Waiting comes after reading: a program blocked on a full terminal would otherwise never
    // finish.
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(master);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// A null `term` leaves TERM unset. NO_COLOR is always dropped, so the setting of whoever runs the
// tests has no influence on the result.
std::vector<std::string> environmentWithTerm(const char* term) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("TERM=", 0) == 0 || entry.rfind("NO_COLOR=", 0) == 0) continue;
        environment.push_back(entry);
    }
    if (term != nullptr) environment.push_back(std::string("TERM=") + term);
    return environment;
}

// The rows a terminal shows, as the dump would write them.
std::vector<std::string> shownRows(const TerminalReplay& terminal) {
    std::vector<std::string> rows;
    for (int row = 1; row <= terminal.rows(); ++row) {
        std::string text;
        for (int column = 1; column <= terminal.columns(); ++column) {
            text += utf8(terminal.cell(row, column).glyph);
        }
        // On an all-blank row the search returns npos, and npos + 1 wraps to 0, so the whole text
        // is erased and the row becomes empty, as in the dump.
        text.erase(text.find_last_not_of(' ') + 1);
        rows.push_back(text);
    }
    return rows;
}

TEST_F(BlackboxStreams, BellsOnATerminalRingAtMostOncePerFrame) {
    QUENLO_SKIP_UNDER_WINE(
        "the bells quenlo.exe writes do not reach the pseudo-terminal through Wine's console");
    constexpr int kRecords = 2000;
    board_.writeList(bellList(kRecords));
    const PtyRun run = runOnPty(board_.path(), environmentWithTerm("xterm"));
    ASSERT_EQ(run.status, 0);
    TerminalReplay terminal(25, 80);
    terminal.feed(run.received);
    EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
    // One bell a frame at most, at most about 30 frames a second; the last record rang.
    EXPECT_GE(terminal.bells(), 1);
    EXPECT_LE(terminal.bells(), run.seconds / 0.033 + 3) << run.seconds << " s";
    ExpectedScreen expected;
    expected.panel("DIR.LST");
    expected.record("", "", "", kRecords);
    std::vector<std::string> rows = shownRows(terminal);
    // The panel's information line has the program's own wording.
    ASSERT_GT(expected.informationRow(), 0);
    rows[expected.informationRow() - 1] = expected.rows()[expected.informationRow() - 1];
    EXPECT_EQ(rows, expected.rows());
    EXPECT_EQ(terminal.cursorRow(), 13);
    EXPECT_EQ(terminal.cursorColumn(), 1);
    EXPECT_TRUE(terminal.cursorVisible());
}

TEST_F(BlackboxStreams, ATerminalWithoutAUsableTermGetsTheDump) {
    QUENLO_SKIP_UNDER_WINE(
        "TERM is not quenlo.exe's to read: it draws on Wine's console, which Wine shows on the "
        "pseudo-terminal with escape sequences whatever TERM says");
    for (const char* term : {static_cast<const char*>(nullptr), "dumb"}) {
        SCOPED_TRACE(term ? term : "TERM unset");
        board_.writeList(sample::list(2));
        const PtyRun run = runOnPty(board_.path(), environmentWithTerm(term));
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.received.find('\x1b'), std::string::npos) << run.received;
        std::string dump;
        for (char c : run.received) {
            if (c != '\r') dump += c;
        }
        ExpectedScreen expected;
        expected.panel("DIR.LST");
        expected.record(sample::directoryPath(2), sample::diskPath(2), sample::description(2), 2);
        EXPECT_TRUE(showsScreen(RunResult{run.status, dump}, expected));
    }
}

}  // namespace
}  // namespace quenlo::test
