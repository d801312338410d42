// SPDX-License-Identifier: MIT
// Runs of the built program that exercise how it finds its files: the command-line argument,
// the DIR.LST path of configuration line 1, case-insensitive lookup, drive letters,
// back-slashes, and where the data files go.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/expected_screen.h"
#include "support/program_under_test.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

// The input record and both expectation helpers below draw on these constants, so changing a field
// changes what is fed in and what is expected together.
const std::string kDirectoryPath = "C:\\PCB\\ONE";
const std::string kDiskPath = "D:\\ONE";
const std::string kDescription = "Only area";
const std::string kDirList = record(kDirectoryPath, kDiskPath, kDescription);

std::string configWith(const std::string& line1, const std::string& line2 = "B") {
    return configFile({line1, line2, "C", "D", "E", "F", "G"});
}

std::string expectedDataFile(const std::string& line2 = "B") {
    return dataFile(
        {kDirectoryPath, kDescription, line2, "C", "1.htm", "file:///" + kDiskPath, "E", "F", "G"});
}

ExpectedScreen converted(const std::string& line1) {
    ExpectedScreen screen;
    screen.panel(line1);
    screen.record(kDirectoryPath, kDiskPath, kDescription, 1);
    return screen;
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages;
// it has to stay in the namespace of the type it prints.
void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class BlackboxUsage : public ::testing::TestWithParam<UsageCase> {};

// A usable list and configuration lie in the directory, so a run that fell back on some
// configuration instead of stopping would leave a data file, and the exact listing would show it.
TEST_P(BlackboxUsage, NoArgumentShowsTheUsageBoxAndTouchesNothing) {
    const Board board;
    board.writeList(kDirList);
    writeFile(board / "QUENLO.CFG", configWith("DIR.LST"));
    const RunResult run = runQuenlo(GetParam().args, board.path());

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(entries(board.path()), (std::vector<std::string>{"DIR.LST", "QUENLO.CFG"}));
    ExpectedScreen screen;
    screen.usageBox();
    EXPECT_TRUE(showsScreen(run, screen));
    // Standard error tells it too, also to a script that sends the screen elsewhere.
    EXPECT_EQ(run.errors, "quenlo: usage: quenlo CONFIGFILE\n");
}

// The words after the program's name are joined with single blanks; `--` ends the options and
// names nothing itself.
INSTANTIATE_TEST_SUITE_P(
    Arguments, BlackboxUsage,
    ::testing::Values(UsageCase{"None", {}}, UsageCase{"EmptyWord", {""}},
                      UsageCase{"Blanks", {"   "}}, UsageCase{"EmptyWords", {"", "", ""}},
                      UsageCase{"BlankWords", {" ", "  "}}, UsageCase{"EndOfOptionsAlone", {"--"}},
                      UsageCase{"EndOfOptionsThenBlanks", {"--", "  "}}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

struct ArgumentCase {
    const char* name;
    std::string fileOnDisk;
    std::vector<std::string> args;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) {
    *os << c.name;
}

class BlackboxConfigurationName : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(BlackboxConfigurationName, FileIsFoundWhateverTheCase) {
    // Only the first word is searched for a drive letter, and `front()` needs at least one word,
    // so each case must give one.
    if (GetParam().args.front().find(':') != std::string::npos) {
        QUENLO_SKIP_UNDER_WINE("drive letters are real drives on Windows");
    }
    const Board board;
    board.writeList(kDirList);
    // Only the case with a back-slash puts its file in here; for the others it stays empty.
    std::filesystem::create_directories(board / "sub");
    writeFile(board / GetParam().fileOnDisk, configWith("DIR.LST"));
    const RunResult run = runQuenlo(GetParam().args, board.path());

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(board / "1.dat"), expectedDataFile());
    EXPECT_TRUE(showsScreen(run, converted("DIR.LST")));
}

// The words "my" and "cfg" must open the one file "my cfg", while the blanks that empty or blank
// words put before "q.cfg" are dropped. "c:q.cfg" must lead to q.cfg in the current directory.
// GoogleTest builds test names from the case names, so these must be unique and without blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Arguments, BlackboxConfigurationName,
    ::testing::Values(ArgumentCase{"LowerCaseFileUpperCaseArgument", "q.cfg", {"Q.CFG"}},
                      ArgumentCase{"LowerCaseFileLowerCaseArgument", "q.cfg", {"q.cfg"}},
                      ArgumentCase{"MixedCaseFile", "Quenlo.Cfg", {"quenlo.cfg"}},
                      ArgumentCase{"MixedCaseArgument", "quenlo.cfg", {"QuEnLo.cFg"}},
                      ArgumentCase{"LeadingBlanksSkipped", "q.cfg", {"", " ", "q.cfg"}},
                      ArgumentCase{"TwoWordsAreOneName", "my cfg", {"my", "cfg"}},
                      ArgumentCase{"InnerBlankInOneWord", "My Cfg", {"my cfg"}},
                      ArgumentCase{"PathWithBackSlash", "sub/q.cfg", {"SUB\\Q.CFG"}},
                      ArgumentCase{"DriveLetter", "q.cfg", {"c:q.cfg"}}),
    [](const ::testing::TestParamInfo<ArgumentCase>& info) { return info.param.name; });

TEST(BlackboxConfigurationLookup, AsTypedFirstThenInCapitalsThenFirstInByteOrder) {
    QUENLO_SKIP_UNDER_WINE("Windows finds names whatever their case by itself, in its own order");
    struct Case {
        const char* what;
        std::vector<std::string> files;  // each holds its own name as line 2
        std::string typed;
        std::string opened;
    };
    const Case cases[] = {
        {"the name as typed",
         {"quenlo.cfg", "Quenlo.cfg", "QUENLO.CFG"},
         "quenlo.cfg",
         "quenlo.cfg"},
        {"mixed case as typed",
         {"quenlo.cfg", "Quenlo.cfg", "QUENLO.CFG"},
         "Quenlo.cfg",
         "Quenlo.cfg"},
        {"in capitals without the typed one",
         {"Quenlo.cfg", "QUENLO.CFG"},
         "quenlo.cfg",
         "QUENLO.CFG"},
        {"by case without either", {"quenlo.Cfg", "Quenlo.cfg"}, "quenlo.cfg", "Quenlo.cfg"},
        {"the typed directory as typed", {"cfg/q.cfg", "CFG/Q.CFG"}, "cfg/q.cfg", "cfg/q.cfg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh directory for each case, or the files of an earlier case would be candidates
        // too.
        const Board board;
        board.writeList(kDirList);
        for (const std::string& name : c.files) {
            // For a bare name the parent is the board's own directory, which already exists, and
            // the call does nothing; for "CFG/Q.CFG" it makes the directory.
            std::filesystem::create_directories(std::filesystem::path(board / name).parent_path());
            writeFile(board / name, configWith("DIR.LST", name));
        }
        const RunResult run = runQuenlo({c.typed}, board.path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(readFile(board / "1.dat"), expectedDataFile(c.opened));
    }
}

struct ListNameCase {
    const char* name;
    std::string fileOnDisk;  // below the temporary directory
    std::string line1;       // '@' stands for the temporary directory, as C:\UPPER\CASE
};

void PrintTo(const ListNameCase& c, std::ostream* os) {
    *os << c.name;
}

// Turns "/tmp/ab1" into "\TMP\AB1". Only a to z are raised, whatever the locale, and other bytes
// are kept. The result leads back to the real directory only because the program's lookup ignores
// case.
std::string dosPathOf(const std::string& path) {
    std::string out;
    for (char c : path) out += c == '/' ? '\\' : (c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return out;
}

class BlackboxListName : public ::testing::TestWithParam<ListNameCase> {};

// The list may lie in a subdirectory or be named by an absolute path, yet 1.dat is looked for
// directly in the board's directory.
TEST_P(BlackboxListName, ListIsFoundAndDataFilesGoToTheCurrentDirectory) {
    if (GetParam().line1.find(':') != std::string::npos) {
        QUENLO_SKIP_UNDER_WINE("drive letters are real drives on Windows");
    }
    const Board board;
    std::filesystem::create_directories(
        std::filesystem::path(board / GetParam().fileOnDisk).parent_path());
    writeFile(board / GetParam().fileOnDisk, kDirList);
    std::string line1 = GetParam().line1;
    // Only the first '@' is replaced. For a board in /tmp/ab, "C:@\LISTS\DIR.LST" becomes
    // "C:\TMP\AB\LISTS\DIR.LST". This comes before the configuration is written, and the same
    // completed string is later expected on the panel.
    if (const auto at = line1.find('@'); at != std::string::npos) {
        line1.replace(at, 1, dosPathOf(board.path()));
    }
    board.configureBytes(configWith(line1));
    const RunResult run = board.convert();

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(board / "1.dat"), expectedDataFile());
    // The list is input only: the run must leave its bytes as they were.
    EXPECT_EQ(readFile(board / GetParam().fileOnDisk), kDirList);
    EXPECT_TRUE(showsScreen(run, converted(line1)));
}

// Every part of a path is matched whatever its case, and both separators may be mixed in one line.
// The letter x: shows that the drive need not be C.
INSTANTIATE_TEST_SUITE_P(
    Names, BlackboxListName,
    ::testing::Values(ListNameCase{"LowerCaseLine", "DIR.LST", "dir.lst"},
                      ListNameCase{"MixedCaseLine", "dir.lst", "Dir.Lst"},
                      ListNameCase{"DriveLetterRelative", "dir.lst", "C:DIR.LST"},
                      ListNameCase{"AnyDriveLetter", "DIR.LST", "x:dir.lst"},
                      ListNameCase{"BackSlashes", "lists/sub/dir.lst", "LISTS\\SUB\\DIR.LST"},
                      ListNameCase{"MixedSeparators", "Lists/Sub/Dir.Lst", "lists/SUB\\dir.lst"},
                      ListNameCase{"AbsoluteWithDrive", "lists/dir.lst", "C:@\\LISTS\\DIR.LST"},
                      ListNameCase{"AbsoluteWithoutDrive", "lists/dir.lst", "@\\LISTS\\DIR.LST"}),
    [](const ::testing::TestParamInfo<ListNameCase>& info) { return info.param.name; });

// List, configuration and working directory are three siblings, so the listing of each one shows
// where the run put its files.
TEST(BlackboxListDirectory, RunFromAnotherDirectoryWritesIntoTheCurrentOne) {
    TempDir root;
    std::filesystem::create_directories(root / "lists");
    std::filesystem::create_directories(root / "cfg");
    std::filesystem::create_directories(root / "work");
    // The second record shows that the number moves on in both the data file's name, 2.dat, and
    // the page name inside it, 2.htm.
    writeFile(root / "lists/DIR.LST", kDirList + record("C:\\PCB\\TWO", "D:\\TWO", "Second area"));
    writeFile(root / "cfg/q.cfg", configWith("..\\LISTS\\DIR.LST"));
    const RunResult run = runQuenlo({"../cfg/q.cfg"}, root / "work");

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(entries(root / "work"), (std::vector<std::string>{"1.dat", "2.dat"}));
    EXPECT_EQ(readFile(root / "work/1.dat"), expectedDataFile());
    EXPECT_EQ(readFile(root / "work/2.dat"), dataFile({"C:\\PCB\\TWO", "Second area", "B", "C",
                                                       "2.htm", "file:///D:\\TWO", "E", "F", "G"}));
    // Exact listings, so a data file written beside the list or the configuration would fail here.
    EXPECT_EQ(entries(root / "lists"), (std::vector<std::string>{"DIR.LST"}));
    EXPECT_EQ(entries(root / "cfg"), (std::vector<std::string>{"q.cfg"}));
    ExpectedScreen screen;
    screen.panel("..\\LISTS\\DIR.LST");
    // Each record is drawn over the one before, so the final screen is expected to hold only the
    // second.
    screen.record("C:\\PCB\\TWO", "D:\\TWO", "Second area", 2);
    EXPECT_TRUE(showsScreen(run, screen));
}

}  // namespace
}  // namespace quenlo::test
