// SPDX-License-Identifier: MIT
// Runs of the built program with names as Windows users write them: network names, long
// names, the device namespace, the names of devices, a command line with characters outside
// code page 437, and /? for help. quenlo.exe under Wine takes them as Windows does; the POSIX
// build keeps the meaning they always had there, which each case states too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/expected_screen.h"
#include "support/program_under_test.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

using ::testing::HasSubstr;

// A run with its standard output and its standard error apart.
struct Outcome {
    RunResult run;
    std::string errors;
};

// `program` (words) started in `directory` with the environment entries `extra` added.
Outcome startApart(const std::vector<std::string>& program, const std::string& directory,
                   std::vector<std::string> extra = {}) {
    const TempDir side;
    std::vector<std::string> words{"/bin/sh", "-c", "exec \"$@\" 2>\"$0\"", side / "errors"};
    words.insert(words.end(), program.begin(), program.end());
    for (const std::string& entry : programEnvironment()) extra.push_back(entry);
    Outcome outcome;
    outcome.run = runProgram(words, directory, currentEnvironment(extra));
    outcome.errors = readFile(side / "errors");
    return outcome;
}

Outcome runApart(const std::vector<std::string>& args, const std::string& directory) {
    std::vector<std::string> words = programWords();
    words.insert(words.end(), args.begin(), args.end());
    return startApart(words, directory);
}

// A directory of the host in the form the program under test reads: as it stands for the
// POSIX build, on Wine's drive Z: (the host's root) with back-slashes for quenlo.exe.
std::string hostName(const std::string& path) {
    if (!underWine()) return path;
    std::string name = "Z:" + path;
    for (char& c : name) {
        if (c == '/') c = '\\';
    }
    return name;
}

// quenlo.exe under Wine with `commandLine` as its whole command line, exactly as given, as cmd
// hands a typed or batch file line on: through the starter of the Windows test build, since
// Wine quotes every word it is given that holds a blank or a tab.
Outcome runWindowsCommandLine(const std::string& commandLine, const std::string& directory) {
    const char* starter = std::getenv("QUENLO_TEST_WINDOWS_STARTER");
    if (starter == nullptr) {
        ADD_FAILURE() << "QUENLO_TEST_WINDOWS_STARTER names no starter of exact command lines";
        return {};
    }
    const std::vector<std::string> program = programWords();
    return startApart({program.front(), starter}, directory,
                      {"QUENLO_START_PROGRAM=" + hostName(program.back()),
                       "QUENLO_START_COMMAND_LINE=" + commandLine});
}

// A share \\server\share of Wine's, standing for the directory `target`: Wine resolves the
// network name \\server\share\... through the link dosdevices/unc/server/share of its
// prefix. Removed again when it goes.
class WineShare {
  public:
    explicit WineShare(const std::string& target)
        : server_("quenlo-test-" + std::to_string(::getpid())) {
        const char* prefix = std::getenv("WINEPREFIX");
        const char* home = std::getenv("HOME");
        const std::filesystem::path base =
            prefix != nullptr ? std::filesystem::path(prefix)
                              : std::filesystem::path(home != nullptr ? home : "/") / ".wine";
        serverDirectory_ = base / "dosdevices" / "unc" / server_;
        std::filesystem::create_directories(serverDirectory_);
        std::filesystem::create_directory_symlink(target, serverDirectory_ / "share");
    }
    ~WineShare() {
        std::error_code ignored;
        std::filesystem::remove_all(serverDirectory_, ignored);
    }
    WineShare(const WineShare&) = delete;
    WineShare& operator=(const WineShare&) = delete;
    // \\server\share, and then `rest`.
    std::string name(const std::string& rest) const {
        return "\\\\" + server_ + "\\share\\" + rest;
    }

  private:
    std::string server_;
    std::filesystem::path serverDirectory_;
};

// A whole conversion of the one-record sample list, or the failure `code` before anything
// was read: its error box, and no data file.
::testing::AssertionResult converted(const Outcome& outcome, const std::string& directory,
                                     const std::string& listName) {
    if (outcome.run.status != 0) {
        return ::testing::AssertionFailure()
               << "status " << outcome.run.status << ", standard error: " << outcome.errors;
    }
    if (readFile(directory + "/1.dat") != sample::expectedDataFile(1)) {
        return ::testing::AssertionFailure() << "1.dat is not the record's data file";
    }
    ExpectedScreen screen;
    screen.panel(listName);
    screen.record(sample::directoryPath(1), sample::diskPath(1), sample::description(1), 1);
    return showsScreen(outcome.run, screen);
}

::testing::AssertionResult failedWith(const Outcome& outcome, const std::string& directory,
                                      int code) {
    if (outcome.run.status != code) {
        return ::testing::AssertionFailure() << "status " << outcome.run.status << ", not " << code
                                             << "; standard error: " << outcome.errors;
    }
    const std::vector<std::string> rows = outcome.run.rows();
    if (rows.size() != 25u || rows[14].find("[ " + std::to_string(code) + " ]") == rows[14].npos) {
        return ::testing::AssertionFailure() << "no error box of " << code << ":\n"
                                             << outcome.run.output;
    }
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.path().extension() == ".dat") {
            return ::testing::AssertionFailure() << entry.path() << " was written";
        }
    }
    return ::testing::AssertionSuccess();
}

// A name as the argument or as configuration line 1, and what the run comes to.
struct NameCase {
    const char* what;
    std::string argument;  // the configuration's name, or q.cfg
    std::string line1;     // of q.cfg, when the argument names it
    int status;            // 0: the sample list converted
};

class BlackboxWindowsNames : public ::testing::Test {
  protected:
    BlackboxWindowsNames() {
        std::filesystem::create_directories(lists_ / "sub");
        writeFile(lists_ / "sub/DIR.LST", sample::list(1));
        writeFile(lists_ / "sub/list.cfg", configFile(sample::configuration("DIR.LST")));
    }

    // Runs each case in a fresh working directory; `q.cfg` there names the case's line 1.
    void runCases(const std::vector<NameCase>& cases) const {
        for (const NameCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ": " + c.argument + " / " + c.line1);
            const Board board;
            board.configure(sample::configuration(c.line1));
            board.writeList(sample::list(1));
            const Outcome outcome = runApart({c.argument}, board.path());
            if (c.status == 0) {
                const std::string shownLine1 =
                    c.argument == "q.cfg" ? c.line1 : std::string("DIR.LST");
                EXPECT_TRUE(converted(outcome, board.path(), shownLine1));
            } else {
                EXPECT_TRUE(failedWith(outcome, board.path(), c.status));
            }
            EXPECT_EQ(readFile(lists_ / "sub/DIR.LST"), sample::list(1));
        }
    }

    TempDir lists_;
};

// A board on a file server: \\server\share\... is the server's, with "Path not found" and the
// system's text for a server or share that is not there. The POSIX build reads two
// separators first as the root, as it always has.
TEST_F(BlackboxWindowsNames, NetworkNamesAreTheServersOrTheRootsOnPosix) {
    if (!underWine()) {
        // \\tmp\...\sub\list.cfg is /tmp/.../sub/list.cfg.
        std::string fromRoot = lists_ / "sub/list.cfg";
        std::string rootList = lists_ / "sub/DIR.LST";
        for (std::string* name : {&fromRoot, &rootList}) {
            for (char& c : *name) {
                if (c == '/') c = '\\';
            }
            *name = "\\" + *name;
        }
        runCases({{"the configuration from the root", fromRoot, "", 0},
                  {"the list from the root", "q.cfg", rootList, 0},
                  {"nothing at the root", "\\\\quenlo-no-server\\share\\q.cfg", "", 76},
                  {"no list at the root", "q.cfg", "\\\\quenlo-no-server\\share\\DIR.LST", 76}});
        return;
    }
    const WineShare share(lists_.path());
    runCases({
        {"the configuration on a share", share.name("sub\\list.cfg"), "", 0},
        {"the list on a share", "q.cfg", share.name("sub\\DIR.LST"), 0},
        {"the list on a share by slashes", "q.cfg", "//" + share.name("sub/dir.lst").substr(2), 0},
        {"the list on a share, resolved by the system", "q.cfg",
         share.name("sub\\..\\sub\\.\\DIR.LST"), 0},
        {"a file the share lacks", "q.cfg", share.name("sub\\NOLIST.LST"), 53},
        {"a server that is not there", "\\\\quenlo-no-server\\share\\q.cfg", "", 76},
        {"a list on a server that is not there", "q.cfg", "\\\\quenlo-no-server\\share\\DIR.LST",
         76},
    });
    // The system's own text for a missing server.
    const TempDir work;
    const Outcome missing = runApart({"\\\\quenlo-no-server\\share\\q.cfg"}, work.path());
    EXPECT_EQ(missing.errors,
              "quenlo: error 76 (Path not found): '\\\\quenlo-no-server\\share\\q.cfg': Path not "
              "found.\n");
}

// \\?\ names go to Windows as they stand, when they name a file of a drive or a share; on
// POSIX their "?" is a wild card, as it always was.
TEST_F(BlackboxWindowsNames, LongNamesAreOpenedAsGiven) {
    const std::string list = "\\\\?\\" + hostName(lists_ / "sub/DIR.LST");
    const std::string config = "\\\\?\\" + hostName(lists_ / "sub/list.cfg");
    if (!underWine()) {
        runCases({{"a long configuration name", config, "", 64},
                  {"a long list name", "q.cfg", list, 64}});
        return;
    }
    // Nothing in it is a device's name: a file named CON is that file.
    writeFile(lists_ / "sub/CON", configFile(sample::configuration("DIR.LST")));
    runCases({
        {"a long configuration name", config, "", 0},
        {"a long list name", "q.cfg", list, 0},
        {"a long name of a file named CON", "\\\\?\\" + hostName(lists_ / "sub/CON"), "", 0},
        {"a long name of a missing file", "q.cfg", list + "X", 53},
        {"a long name of a device", "q.cfg", "\\\\?\\CON", 64},
        {"a long name of a drive itself", "q.cfg", "\\\\?\\Z:", 64},
    });
}

// The device namespace reaches disks and ports, never a list: 64 before anything is read.
TEST_F(BlackboxWindowsNames, TheDeviceNamespaceIsABadName) {
    if (!underWine()) {
        // From the root on POSIX, as it always was: "C:" is no name part.
        runCases({{"a drive", "q.cfg", "\\\\.\\C:", 64}});
        return;
    }
    runCases({
        {"a drive", "q.cfg", "\\\\.\\C:", 64},
        {"a drive as the configuration", "\\\\.\\C:", "", 64},
        {"a file name", "q.cfg", "\\\\.\\DIR.LST", 64},
        {"by slashes", "q.cfg", "//./DIR.LST", 64},
    });
}

// CON would read the keyboard as the list, COM1 a serial port: the names of devices are bad
// names, with a directory or an extension too. NUL reads as an empty list. On POSIX they are
// names like any other.
TEST_F(BlackboxWindowsNames, TheNamesOfDevicesAreBadNames) {
    if (!underWine()) {
        const TempDir work;
        writeFile(work / "CON", configFile(sample::configuration("AUX.LST")));
        writeFile(work / "AUX.LST", sample::list(1));
        EXPECT_TRUE(converted(runApart({"CON"}, work.path()), work.path(), "AUX.LST"));
        return;
    }
    runCases({
        {"the configuration CON", "CON", "", 64},
        {"the configuration aux.cfg", "aux.cfg", "", 64},
        {"the list CON", "q.cfg", "CON", 64},
        {"the list C:\\BBS\\AUX.LST", "q.cfg", "C:\\BBS\\AUX.LST", 64},
        {"the list com1", "q.cfg", "com1", 64},
        {"the list LPT1.LST", "q.cfg", "LPT1.LST", 64},
        {"the list PRN with a blank", "q.cfg", "PRN .LST", 64},
        {"the list CONIN$", "q.cfg", "CONIN$", 64},
    });
    // NUL is an empty list: the walk ends at once.
    const Board board;
    board.configure(sample::configuration("NUL"));
    const Outcome empty = runApart({"q.cfg"}, board.path());
    EXPECT_EQ(empty.run.status, 0) << empty.errors;
    EXPECT_EQ(entries(board.path()), std::vector<std::string>{"q.cfg"});
}

// The system hands a program its command line in UTF-16: a configuration in C:\BBS\Łódź opens.
// Where the name is shown, a character code page 437 lacks is the black square, as the screen
// has it; the line on standard error is UTF-8. The POSIX build takes the name's bytes as
// they come.
TEST_F(BlackboxWindowsNames, ACommandLineNameOutsideCodePage437Opens) {
    const std::string place = "\u0141\u00f3d\u017a";  // Łódź
    const std::filesystem::path board = std::filesystem::path(lists_.path()) / place;
    std::filesystem::create_directories(board);
    writeFile(board / "q.cfg", configFile(sample::configuration("DIR.LST")));
    writeFile(board / "empty.cfg", "");
    const TempDir work;
    writeFile(work / "DIR.LST", sample::list(1));
    const std::string separator = underWine() ? "\\" : "/";
    const std::string config = hostName(board) + separator + "q.cfg";
    EXPECT_TRUE(converted(runApart({config}, work.path()), work.path(), "DIR.LST"));
    std::filesystem::remove(work / "1.dat");

    // Relative, and failing: the name on standard error as the screen shows it.
    const Outcome empty = runApart({place + separator + "empty.cfg"}, board.parent_path());
    EXPECT_EQ(empty.run.status, 62);
    const std::string shown = underWine() ? "\u25a0\u00f3d\u25a0\\empty.cfg"  // ■ód■
                                          : glyphsUtf8(place) + "/empty.cfg";
    EXPECT_EQ(empty.errors, "quenlo: error 62 (Input past end of file): '" + shown +
                                "': has no lines, but 7 are read\n");
    EXPECT_EQ(entries(work.path()), std::vector<std::string>{"DIR.LST"});
}

// After `--` the name is the system's text too: names outside code page 437 that begin with
// `-`, or of another script, open as they do on POSIX.
TEST_F(BlackboxWindowsNames, NamesOutsideCodePage437OpenAfterTheEndOfOptions) {
    for (const std::string name : {"-\u0141x.cfg", "\u03a9\u03bc\u03ad\u03b3\u03b1.cfg",
                                   "\u4e2d\u6587\u76ee\u5f55.cfg", "\U0001F600.cfg"}) {
        SCOPED_TRACE(name);
        const TempDir work;
        writeFile(work / name, configFile(sample::configuration("DIR.LST")));
        writeFile(work / "DIR.LST", sample::list(1));
        EXPECT_TRUE(converted(runApart({"--", name}, work.path()), work.path(), "DIR.LST"));
    }
}

// The configuration's line 1 spelled as the argument is shown (the black square for a
// character code page 437 lacks) names the file of those characters, not the configuration:
// the system's text is for the configuration's name alone. On POSIX the byte is the name's.
TEST_F(BlackboxWindowsNames, AListNamedAsTheArgumentIsShownIsAnotherFile) {
    const TempDir work;
    const std::string shownName = "\xfex.cfg";  // code page 437 for ■x.cfg
    writeFile(work / "\u0141x.cfg", configFile(sample::configuration(shownName)));
    writeFile(work / (underWine() ? "\u25a0x.cfg" : shownName), sample::list(1));
    EXPECT_TRUE(converted(runApart({"\u0141x.cfg"}, work.path()), work.path(), shownName));
}

// What a run asks for, and what it then does.
enum class Asks { Help, Version, Conversion };

struct CommandLineCase {
    const char* what;
    std::string windowsLine;              // the whole command line, the program's name first
    std::vector<std::string> posixWords;  // the words a POSIX shell makes of the same line
    Asks asks;
    std::string config = "q.cfg";  // the configuration file a conversion reads
};

// A command line is split into words as the C runtime splits it, and the words are joined as
// on POSIX: blanks and tabs around the words belong to none (a batch file's line often ends
// in a blank), a quoted program name may have the first word right after it, and the name
// keeps the system's text. The same status and files as the words of a POSIX shell give.
TEST_F(BlackboxWindowsNames, ACommandLineIsSplitAsTheCRuntimeSplitsIt) {
    const std::vector<CommandLineCase> cases = {
        {"--help and a blank", "quenlo.exe --help ", {"--help"}, Asks::Help},
        {"-h and a blank", "quenlo.exe -h ", {"-h"}, Asks::Help},
        {"-V and a blank", "quenlo.exe -V ", {"-V"}, Asks::Version},
        {"--version and a tab", "quenlo.exe --version\t", {"--version"}, Asks::Version},
        {"a name and a tab", "quenlo.exe q.cfg\t", {"q.cfg"}, Asks::Conversion},
        {"a name right after the quoted program name",
         "\"C:\\x\\quenlo.exe\"q.cfg",
         {"q.cfg"},
         Asks::Conversion},
        {"words joined with single blanks",
         "quenlo.exe  my \t q.cfg ",
         {"my", "q.cfg"},
         Asks::Conversion,
         "my q.cfg"},
        {"a quoted name keeps its blanks",
         "\"quenlo\" \"my  q.cfg\" ",
         {"my  q.cfg"},
         Asks::Conversion,
         "my  q.cfg"},
        {"after -- outside code page 437, and a blank",
         "quenlo.exe -- -\u0141x.cfg ",
         {"--", "-\u0141x.cfg"},
         Asks::Conversion,
         "-\u0141x.cfg"},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir work;
        writeFile(work / c.config, configFile(sample::configuration("DIR.LST")));
        writeFile(work / "DIR.LST", sample::list(1));
        const Outcome outcome = underWine() ? runWindowsCommandLine(c.windowsLine, work.path())
                                            : runApart(c.posixWords, work.path());
        if (c.asks == Asks::Conversion) {
            EXPECT_TRUE(converted(outcome, work.path(), "DIR.LST"));
            continue;
        }
        EXPECT_EQ(outcome.run.status, 0) << outcome.errors;
        EXPECT_EQ(outcome.errors, "");
        EXPECT_TRUE(outcome.run.output.starts_with(
            c.asks == Asks::Help ? "Usage: quenlo CONFIGFILE\n" : "quenlo 2.0R\n"))
            << outcome.run.output;
        EXPECT_EQ(entries(work.path()), (std::vector<std::string>{"DIR.LST", c.config}));
    }
    // /? is help on Windows only, with a blank after it as well.
    if (underWine()) {
        const TempDir work;
        const Outcome help = runWindowsCommandLine("quenlo.exe /? ", work.path());
        EXPECT_EQ(help.run.status, 0) << help.errors;
        EXPECT_TRUE(help.run.output.starts_with("Usage: quenlo CONFIGFILE\n"));
    }
}

// /? alone asks for help on Windows, in Windows' words; on POSIX it is a name with a wild
// card in it.
TEST_F(BlackboxWindowsNames, SlashQuestionMarkIsHelpOnWindows) {
    const Board board;
    board.writeList(sample::list(1));
    const Outcome help = runApart({"/?"}, board.path());
    EXPECT_EQ(entries(board.path()), std::vector<std::string>{"DIR.LST"});
    if (!underWine()) {
        EXPECT_EQ(help.run.status, 64);
        EXPECT_EQ(help.errors,
                  "quenlo: error 64 (Bad file name): '/?': a name holds no wild card (* or ?), "
                  "and this one holds '?'\n");
        return;
    }
    EXPECT_EQ(help.run.status, 0) << help.errors;
    EXPECT_EQ(help.errors, "");
    EXPECT_TRUE(help.run.output.starts_with("Usage: quenlo CONFIGFILE\n")) << help.run.output;
    EXPECT_THAT(help.run.output, HasSubstr("quenlo /? | -h | --help"));
    EXPECT_THAT(help.run.output, HasSubstr(".\\--help"));
    EXPECT_THAT(help.run.output, ::testing::Not(HasSubstr("man quenlo")));
    EXPECT_EQ(runApart({"--help"}, board.path()).run.output, help.run.output);
    // Only alone: with more words it is a name.
    EXPECT_EQ(runApart({"/?", "x"}, board.path()).run.status, 64);
}

}  // namespace
}  // namespace quenlo::test
