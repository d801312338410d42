// SPDX-License-Identifier: MIT
// Runs of the built program with the arguments that ask for its help or its version instead
// of naming a configuration file, and with names that only look like them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/expected_screen.h"
#include "support/program_under_test.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

// A directory a run would convert: the configuration file `configName` names DIR.LST, which
// holds one record. A run that takes its argument for that file writes 1.dat.
void prepareRun(const Board& board, const std::string& configName) {
    board.writeList(sample::list(1));
    writeFile(board / configName, configFile(sample::configuration("DIR.LST")));
}

// The run with standard output and standard error into one pipe.
RunResult runWithErrors(const std::vector<std::string>& args, const std::string& directory) {
    std::vector<std::string> words = programWords();
    words.insert(words.end(), args.begin(), args.end());
    return runProgram(words, directory, currentEnvironment(programEnvironment()),
                      StandardError::WithOutput);
}

// A usage text: it opens with the synopsis, names both options in both spellings, and is
// plain ASCII in whole lines of at most 80 columns.
::testing::AssertionResult isUsageText(const std::string& text) {
    if (!text.starts_with("Usage: quenlo CONFIGFILE\n")) {
        return ::testing::AssertionFailure() << "no synopsis first: " << text;
    }
    for (const char* option : {"-h", "--help", "-V", "--version"}) {
        if (text.find(option) == std::string::npos) {
            return ::testing::AssertionFailure() << "does not name " << option;
        }
    }
    // The end of the options, the environment, the exit statuses and the manual, each part
    // after a blank line; the mapping of drive letters and the manual page only where
    // drive letters are no names of the system's own and there are manual pages.
    const std::vector<std::string> parts =
        underWine()
            ? std::vector<std::string>{"\n\nOptions",        "\n  --  ",
                                       "\n\nEnvironment:\n", "NO_COLOR",
                                       "\n\nExit status:\n", "\n\nThe whole manual: README.txt"}
            : std::vector<std::string>{"\n\nOptions",
                                       "\n  --  ",
                                       "\n\nEnvironment:\n",
                                       "QUENLO_DRIVE_",
                                       "NO_COLOR",
                                       "\n\nExit status:\n",
                                       "\n\nThe whole manual: man quenlo"};
    for (const std::string& part : parts) {
        if (text.find(part) == std::string::npos) {
            return ::testing::AssertionFailure() << "does not name " << part;
        }
    }
    if (!text.ends_with('\n')) return ::testing::AssertionFailure() << "no line end at the end";
    for (const char c : text) {
        if (c != '\n' && (c < ' ' || c > '~')) {
            return ::testing::AssertionFailure() << "byte " << int(c) << " is not plain text";
        }
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > 80) return ::testing::AssertionFailure() << "too long: " << line;
    }
    return ::testing::AssertionSuccess();
}

// The line of LICENSE that begins with `prefix`, without it; empty when there is none.
std::string licenceLine(const std::string& prefix) {
    std::istringstream lines(readFile(std::string(QUENLO_SOURCE_DIR) + "/LICENSE"));
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(prefix)) return line.substr(prefix.size());
    }
    return {};
}

// A version text as GNU programs print one: name and version, then the copyright and the
// licence of the LICENSE file, and that there is no warranty.
::testing::AssertionResult isVersionText(const std::string& text) {
    std::istringstream lines(text);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    const std::string holder = licenceLine("Copyright (c) ");
    const std::string licence = licenceLine("");  // the first line: "MIT License"
    if (got.size() < 4 || holder.empty()) {
        return ::testing::AssertionFailure() << "too few lines: " << text;
    }
    if (got[0] != "quenlo 2.0R") return ::testing::AssertionFailure() << "first: " << got[0];
    if (got[1] != "Copyright (C) " + holder) {
        return ::testing::AssertionFailure() << "not LICENSE's copyright: " << got[1];
    }
    const std::string kind = licence.substr(0, licence.find(' '));
    if (!got[2].starts_with("License " + kind + ":")) {
        return ::testing::AssertionFailure()
               << "not LICENSE's licence (" << kind << "): " << got[2];
    }
    if (text.find("There is NO WARRANTY") == std::string::npos) {
        return ::testing::AssertionFailure() << "no word of the warranty: " << text;
    }
    return ::testing::AssertionSuccess();
}

struct InformationCase {
    const char* name;
    std::string argument;
    bool help;  // the usage text; otherwise the version line
};

void PrintTo(const InformationCase& c, std::ostream* os) {
    *os << c.name;
}

class BlackboxInformation : public ::testing::TestWithParam<InformationCase> {};

// The directory holds a configuration file of the argument's own name: taking the argument
// for a file name would convert and write 1.dat.
TEST_P(BlackboxInformation, PrintsOnlyTheTextAndTouchesNoFile) {
    const InformationCase& c = GetParam();
    const Board board;
    prepareRun(board, c.argument);

    const RunResult run = runQuenlo({c.argument}, board.path());
    EXPECT_EQ(run.status, 0);
    if (c.help) {
        EXPECT_TRUE(isUsageText(run.output));
    } else {
        EXPECT_TRUE(isVersionText(run.output));
    }
    // Standard error in the same pipe adds nothing to it.
    const RunResult both = runWithErrors({c.argument}, board.path());
    EXPECT_EQ(both.status, 0);
    EXPECT_EQ(both.output, run.output);

    EXPECT_EQ(entries(board.path()), (std::vector<std::string>{c.argument, "DIR.LST"}));
    EXPECT_EQ(readFile(board / c.argument), configFile(sample::configuration("DIR.LST")));
}

INSTANTIATE_TEST_SUITE_P(Arguments, BlackboxInformation,
                         ::testing::Values(InformationCase{"ShortHelp", "-h", true},
                                           InformationCase{"LongHelp", "--help", true},
                                           InformationCase{"ShortVersion", "-V", false},
                                           InformationCase{"LongVersion", "--version", false}),
                         [](const ::testing::TestParamInfo<InformationCase>& info) {
                             return info.param.name;
                         });

TEST(BlackboxInformationText, BothHelpSpellingsGiveTheSameText) {
    TempDir dir;
    const std::string help = runQuenlo({"--help"}, dir.path()).output;
    EXPECT_TRUE(isUsageText(help));
    EXPECT_EQ(runQuenlo({"-h"}, dir.path()).output, help);
}

// The numbers of `text` from the line that begins with `from` up to the first line that begins
// with `to` (or the end); a number of a group such as 32,767 is no status and left out.
std::set<int> numbersIn(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t begin = text.find("\n" + from);
    const std::size_t end = begin == std::string::npos ? begin : text.find("\n" + to, begin + 1);
    const std::string part = begin == std::string::npos ? "" : text.substr(begin, end - begin);
    const auto digit = [&](std::size_t at) {
        return at < part.size() && std::isdigit(static_cast<unsigned char>(part[at])) != 0;
    };
    std::set<int> numbers;
    for (std::size_t at = 0; at < part.size(); ++at) {
        if (!digit(at) || (at > 0 && digit(at - 1))) continue;
        std::size_t after = at;
        while (digit(after)) ++after;
        const bool grouped = (at >= 2 && part[at - 1] == ',' && digit(at - 2)) ||
                             (after + 1 < part.size() && part[after] == ',' && digit(after + 1));
        if (!grouped) numbers.insert(std::stoi(part.substr(at, after - at)));
    }
    return numbers;
}

// The help, the manual page and the README name the same exit statuses: 0, 2, the range of
// the error box's codes with the common ones, 61 and 57 of a failing standard output, 128 +
// signal; on Windows the help names the console's events in place of the signals.
TEST(BlackboxInformationText, TheHelpTheManualAndTheReadmeNameTheSameExitStatuses) {
    TempDir dir;
    const std::string help = "\n" + runQuenlo({"--help"}, dir.path()).output;
    const std::string manual = readFile(std::string(QUENLO_SOURCE_DIR) + "/man/quenlo.1");
    const std::string readme = readFile(std::string(QUENLO_SOURCE_DIR) + "/README.md");
    std::set<int> expected = {0,  1,  2,  5,  52, 53, 55, 57, 61,  62, 63,
                              64, 67, 68, 70, 71, 72, 75, 76, 128, 255};
    EXPECT_EQ(numbersIn(manual, ".SH EXIT STATUS", ".SH"), expected);
    EXPECT_EQ(numbersIn(readme, "## Exit status", "## "), expected);
    if (underWine()) {
        // Ctrl-C and Ctrl-Break 130, the console closed 129, a logoff or shutdown 143.
        expected.erase(128);
        expected.insert({129, 130, 143});
    }
    EXPECT_EQ(numbersIn(help, "Exit status:", "\n"), expected);
}

// The text that could not be written is a failure, told as every failure of standard output
// is: its code as the status and its line on standard error.
TEST(BlackboxInformationText, AFullStandardOutputIsDiskFullWithItsLine) {
    TempDir dir;
    for (const char* argument : {"--help", "--version"}) {
        SCOPED_TRACE(argument);
        std::vector<std::string> words{"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh"};
        for (const std::string& word : programWords()) words.push_back(word);
        words.push_back(argument);
        const RunResult run = runProgram(
            words, dir.path(), currentEnvironment(programEnvironment()), StandardError::WithOutput);
        EXPECT_EQ(run.status, 61);
        EXPECT_EQ(run.output, "quenlo: error 61 (Disk full): standard output: " +
                                  hostReason("No space left on device", "Disk full.") + "\n");
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{});
    }
}

// The system call a process is blocked in, from /proc; -1 when it runs or is gone.
long blockedCall(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    if (!(in >> number)) return -1;
    return number;
}

bool waitsInPoll(pid_t pid) {
    const long call = blockedCall(pid);
#ifdef SYS_poll
    if (call == SYS_poll) return true;
#endif
    return call == SYS_ppoll;
}

// Standard output a non-blocking pipe that is full when the program starts: the help text
// waits for room, and arrives whole once the pipe is read.
TEST(BlackboxInformationText, AFullNonBlockingPipeIsWaitedFor) {
    QUENLO_SKIP_UNDER_WINE("the Windows program is given a pipe of Wine's own");
    TempDir dir;
    const std::string help = runQuenlo({"--help"}, dir.path()).output;
    ASSERT_TRUE(isUsageText(help));

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    std::size_t filled = 0;
    const std::string chunk(4096, 'x');
    for (ssize_t put; (put = ::write(fds[1], chunk.data(), chunk.size())) > 0;) {
        filled += static_cast<std::size_t>(put);
    }
    ASSERT_EQ(errno, EAGAIN);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<std::string> words = programWords();
    words.emplace_back("--help");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);

    // Read nothing until the program waits for room, or has ended without waiting.
    int status = 0;
    pid_t ended = 0;
    while (!waitsInPoll(pid) && (ended = ::waitpid(pid, &status, WNOHANG)) == 0) {
        ::usleep(1000);
    }
    std::string arrived;
    char buffer[65536];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        arrived.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    if (ended == 0) ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_GE(arrived.size(), filled);
    EXPECT_EQ(arrived.substr(filled), help);
}

struct FileNameCase {
    const char* name;
    std::vector<std::string> args;
    std::string fileOnDisk;  // the configuration file the arguments reach
};

void PrintTo(const FileNameCase& c, std::ostream* os) {
    *os << c.name;
}

class BlackboxOptionLikeName : public ::testing::TestWithParam<FileNameCase> {};

// Only the whole argument text asks a question; anything else is a configuration file's
// name, found as any other.
TEST_P(BlackboxOptionLikeName, IsAConfigurationFile) {
    const FileNameCase& c = GetParam();
    const Board board;
    prepareRun(board, c.fileOnDisk);

    const RunResult run = runQuenlo(c.args, board.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(board / "1.dat"), sample::expectedDataFile(1));
    ExpectedScreen screen;
    screen.panel("DIR.LST");
    screen.record(sample::directoryPath(1), sample::diskPath(1), sample::description(1), 1);
    EXPECT_TRUE(showsScreen(run, screen));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, BlackboxOptionLikeName,
    ::testing::Values(
        FileNameCase{"HelpReachedAsDotSlash", {"./--help"}, "--help"},
        FileNameCase{"VersionReachedAsDotSlash", {"./-V"}, "-V"},
        FileNameCase{"UnknownOptionReachedAsDotSlash", {"./-x"}, "-x"},
        FileNameCase{"LeadingEmptyWord", {"", "-h"}, "-h"},
        // `--` ends the options: the words after it are the name, joined as any others.
        FileNameCase{"AfterEndOfOptions", {"--", "x.cfg"}, "x.cfg"},
        FileNameCase{"UnknownOptionAfterEndOfOptions", {"--", "-x"}, "-x"},
        FileNameCase{"HelpAfterEndOfOptions", {"--", "--help"}, "--help"},
        FileNameCase{"EndOfOptionsAfterEndOfOptions", {"--", "--"}, "--"},
        FileNameCase{"WordsAfterEndOfOptions", {"--", "-V", "x"}, "-V x"},
        FileNameCase{"BlanksAfterEndOfOptionsSkipped", {"--", " ", "x.cfg"}, "x.cfg"},
        FileNameCase{"EndOfOptionsInTheSameWord", {"-- x.cfg"}, "x.cfg"}),
    [](const ::testing::TestParamInfo<FileNameCase>& info) { return info.param.name; });

struct UnknownOptionCase {
    const char* name;
    std::vector<std::string> args;
    std::string shown;  // the whole argument text, as standard error shows it
};

void PrintTo(const UnknownOptionCase& c, std::ostream* os) {
    *os << c.name;
}

class BlackboxUnknownOption : public ::testing::TestWithParam<UnknownOptionCase> {};

// The directory holds a configuration file of the argument's own name: taking the argument for
// a file name would convert and write 1.dat. The usage box is the screen, and standard error
// names the option and how to reach a file of that name, then the synopsis.
TEST_P(BlackboxUnknownOption, IsAUsageErrorThatTouchesNoFile) {
    const UnknownOptionCase& c = GetParam();
    const Board board;
    std::string joined;
    for (const std::string& word : c.args) joined += (joined.empty() ? "" : " ") + word;
    prepareRun(board, joined);

    const RunResult run = runQuenlo(c.args, board.path());
    EXPECT_EQ(run.status, 2);
    ExpectedScreen screen;
    screen.usageBox();
    EXPECT_TRUE(showsScreen(run, screen));
    EXPECT_EQ(run.errors, "quenlo: unknown option '" + c.shown + "' (a file of that name: quenlo " +
                              (underWine() ? ".\\" : "./") + c.shown + " or quenlo -- " + c.shown +
                              ")\nquenlo: usage: quenlo CONFIGFILE\n");
    EXPECT_EQ(entries(board.path()), (std::vector<std::string>{joined, "DIR.LST"}));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, BlackboxUnknownOption,
    ::testing::Values(UnknownOptionCase{"Short", {"-x"}, "-x"},
                      UnknownOptionCase{"Long", {"--verbose"}, "--verbose"},
                      UnknownOptionCase{"BeforeAName", {"--verbose", "q.cfg"}, "--verbose q.cfg"},
                      // Only the whole argument text is an option.
                      UnknownOptionCase{"HelpWithAnotherWord", {"--help", "x"}, "--help x"},
                      UnknownOptionCase{"VersionWithAnotherWord", {"-V", "x"}, "-V x"},
                      UnknownOptionCase{"HelpInCapitals", {"--HELP"}, "--HELP"},
                      UnknownOptionCase{"SmallV", {"-v"}, "-v"},
                      UnknownOptionCase{"DashAlone", {"-"}, "-"},
                      UnknownOptionCase{"EndOfOptionsGluedToAName", {"--x.cfg"}, "--x.cfg"},
                      // Shown as failure lines show names: a control byte as \xHH.
                      UnknownOptionCase{"ControlByte", {"-\x1b"}, "-\\x1B"}),
    [](const ::testing::TestParamInfo<UnknownOptionCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quenlo::test
