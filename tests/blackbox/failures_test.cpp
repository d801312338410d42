// SPDX-License-Identifier: MIT
// The built program failing as a user meets it: wrong names, missing files, refusals, a full
// or read-only medium. Each run is checked for its exit status, the code in the error box and
// the files it leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "support/board.h"
#include "support/privileges.h"
#include "support/program_under_test.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

using ::testing::HasSubstr;

using sample::dataName;
using sample::expectedDataFile;

// Ties the two places where a failure shows: the exit status and the fifteenth row of the screen,
// where code 53 must read "[ 53 ]". The brackets and blanks belong to the search text, so a 5 is
// not found in "[ 53 ]" or "[ 75 ]".
void expectShown(const RunResult& result, ErrorCode code) {
    EXPECT_EQ(result.status, code);
    const std::vector<std::string> rows = result.rows();
    // Fatal, since the next line indexes row 14. It leaves only this helper: the calling test goes
    // on with its own checks.
    ASSERT_EQ(rows.size(), 25u) << result.output;
    EXPECT_THAT(rows[14], HasSubstr("[ " + std::to_string(code) + " ]"));
}

TEST(BlackBoxFailures, ConfigurationAndListNamesThatFail) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string listPath;  // configuration line 1 of q.cfg
        ErrorCode code;
    };
    const Case cases[] = {
        {"configuration file missing", {"missing.cfg"}, "DIR.LST", 53},
        {"its directory missing", {"nodir\\q.cfg"}, "DIR.LST", 76},
        {"its directory missing, slash", {"nodir/q.cfg"}, "DIR.LST", 76},
        {"a file on its path", {"DIR.LST\\q.cfg"}, "DIR.LST", 76},
        {"wild card *", {"q*.cfg"}, "DIR.LST", 64},
        {"wild card ?", {"q?.cfg"}, "DIR.LST", 64},
        {"a tab alone", {"\t"}, "DIR.LST", 64},
        {"a tab inside", {"q\t.cfg"}, "DIR.LST", 64},
        {"a directory as configuration", {"sub"}, "DIR.LST", 75},
        {"empty line 1", {"q.cfg"}, "", 52},
        {"list missing", {"q.cfg"}, "NOLIST.LST", 53},
        {"list directory missing", {"q.cfg"}, "C:\\NODIR\\DIR.LST", 76},
        {"list name with a wild card", {"q.cfg"}, "DIR*.LST", 64},
        {"list is a directory", {"q.cfg"}, "sub", 75},
        {"list climbs above the root", {"q.cfg"}, "\\..\\DIR.LST", 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Board board;
        std::filesystem::create_directory(board / "sub");
        board.writeList(sample::list(2));
        board.configure(sample::configuration(c.listPath));
        const RunResult result = runQuenlo(c.args, board.path());
        expectShown(result, c.code);
        EXPECT_FALSE(fileExists(board / "1.dat"));
        EXPECT_FALSE(fileExists(board / "NOLIST.LST"));
        EXPECT_FALSE(fileExists(board / "nolist.lst"));
    }
}

// True when the root holds a name that a lookup of `name` may find, in any case.
bool rootHolds(const std::string& name) {
    // With the error code passed, a root that cannot be opened gives an end iterator instead of an
    // exception; the loop is then empty and the answer is false.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/", ignored)) {
        std::string found = entry.path().filename().string();
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which bytes above 127 can be in a plain char. Only the found name is raised, so the
        // caller must pass `name` in capitals.
        for (char& c : found) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (found == name) return true;
    }
    return false;
}

// A name not found says, on its line on standard error, which host path was looked for and,
// for a drive letter, which variable maps the drive or that its directory is missing: what a
// board's own configuration (line 1 `C:\PCB\DIR.LST`) meets on its first run. `$DIR` stands
// for the run's directory as the host names it.
TEST(BlackBoxFailures, ANameNotFoundSaysWhereItWasLookedFor) {
    QUENLO_SKIP_UNDER_WINE("drive letters are the real drives of Windows, and its reasons its own");
    if (rootHolds("PCB")) GTEST_SKIP() << "this machine has a /PCB of its own";
    struct Case {
        const char* what;
        std::string listPath;  // configuration line 1 of q.cfg
        std::string driveC;    // QUENLO_DRIVE_C, below $DIR; empty: unset
        std::vector<std::string> args;
        int status;
        std::string line;  // on standard error; empty: none
    };
    const std::string unmapped = "; QUENLO_DRIVE_C=DIR maps drive C: to DIR)\n";
    const Case cases[] = {
        {"a drive letter without a mapping",
         "C:\\PCB\\DIR.LST",
         "",
         {"q.cfg"},
         76,
         "quenlo: error 76 (Path not found): 'C:\\PCB\\DIR.LST': No such file or directory "
         "(looked for '/PCB/DIR.LST'" +
             unmapped},
        {"a drive letter without a mapping, the name relative",
         "C:DIR.LST",
         "",
         {"q.cfg"},
         53,
         "quenlo: error 53 (File not found): 'C:DIR.LST': No such file or directory (looked for "
         "'$DIR/DIR.LST'" +
             unmapped},
        {"a mapping to a directory that is missing",
         "C:\\PCB\\DIR.LST",
         "missing",
         {"q.cfg"},
         76,
         "quenlo: error 76 (Path not found): 'C:\\PCB\\DIR.LST': No such file or directory "
         "(looked for '$DIR/missing/PCB/DIR.LST'; QUENLO_DRIVE_C='$DIR/missing': no such "
         "directory)\n"},
        {"a mapping to a directory that is missing, the list at its root",
         "C:\\DIR.LST",
         "missing",
         {"q.cfg"},
         76,
         "quenlo: error 76 (Path not found): 'C:\\DIR.LST': No such file or directory (looked "
         "for '$DIR/missing/DIR.LST'; QUENLO_DRIVE_C='$DIR/missing': no such directory)\n"},
        {"a mapping to a directory that is missing, the name its root",
         "C:\\",
         "missing",
         {"q.cfg"},
         76,
         "quenlo: error 76 (Path not found): 'C:\\': No such file or directory (looked for "
         "'$DIR/missing'; QUENLO_DRIVE_C='$DIR/missing': no such directory)\n"},
        {"a mapping to a file",
         "C:\\PCB\\DIR.LST",
         "q.cfg",
         {"q.cfg"},
         76,
         "quenlo: error 76 (Path not found): 'C:\\PCB\\DIR.LST': Not a directory (looked for "
         "'$DIR/q.cfg/PCB/DIR.LST'; QUENLO_DRIVE_C='$DIR/q.cfg': no such directory)\n"},
        {"mapped, the file missing",
         "C:\\PCB\\NONE.LST",
         "c",
         {"q.cfg"},
         53,
         "quenlo: error 53 (File not found): 'C:\\PCB\\NONE.LST': No such file or directory "
         "(looked for '$DIR/c/PCB/NONE.LST')\n"},
        {"mapped, the list found by case", "C:\\PCB\\DIR.LST", "c", {"q.cfg"}, 0, ""},
        {"a configuration file missing",
         "DIR.LST",
         "",
         {"missing.cfg"},
         53,
         "quenlo: error 53 (File not found): 'missing.cfg': No such file or directory (looked "
         "for '$DIR/missing.cfg')\n"},
        {"a file named as a directory",
         "q.cfg\\",
         "",
         {"q.cfg"},
         76,
         "quenlo: error 76 (Path not found): 'q.cfg\\': Not a directory (looked for "
         "'$DIR/q.cfg/')\n"},
        // The quotes show the blank, which the name keeps, as every line 1 is used as read.
        {"a name with a blank at its end",
         "DIR.LST ",
         "",
         {"q.cfg"},
         53,
         "quenlo: error 53 (File not found): 'DIR.LST ': No such file or directory (looked for "
         "'$DIR/DIR.LST ')\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Board board;
        const std::string home = std::filesystem::canonical(board.path()).string();
        std::filesystem::create_directories(board / "c/pcb");
        writeFile(board / "c/pcb/dir.lst", sample::list(1));
        board.configure(sample::configuration(c.listPath));
        const RunResult run =
            runQuenlo(c.args, board.path(),
                      {"QUENLO_DRIVE_C=" + (c.driveC.empty() ? "" : home + "/" + c.driveC),
                       "QUENLO_DRIVE_c="});
        EXPECT_EQ(run.status, c.status);
        std::string line = c.line;
        for (std::size_t at; (at = line.find("$DIR")) != std::string::npos;) {
            line.replace(at, 4, home);
        }
        EXPECT_EQ(run.errors, line);
        EXPECT_EQ(fileExists(board / "1.dat"), c.status == 0);
    }
}

// A configuration that ends early says how many lines it has, and one saved with a byte order
// mark that it has one; a blank directory path says so beside its code 5, whose box names no
// path; a list that is no list of records says how long it is.
TEST(BlackBoxFailures, AShortConfigurationABlankPathAndAListOfNoRecordsSayWhatIsWrong) {
    struct Case {
        const char* what;
        std::vector<std::string> configuration;
        std::string list;
        ErrorCode code;
        std::string line;
    };
    const Case cases[] = {
        {"three lines",
         {"DIR.LST", "2", "3"},
         sample::list(1),
         62,
         "quenlo: error 62 (Input past end of file): 'q.cfg': has 3 lines, but 7 are read\n"},
        // As Windows Notepad saves it: the mark begins line 1, and C: is no drive there.
        {"a byte order mark",
         sample::configuration("\xEF\xBB\xBF"
                               "C:\\PCB\\DIR.LST"),
         sample::list(1), 64,
         "quenlo: error 64 (Bad file name): '\u2229\u2557\u2510C:\\PCB\\DIR.LST': ':' stands only "
         "after a drive letter at the start of a name; the configuration file starts with a "
         "UTF-8 byte order mark (bytes EF BB BF, shown as \u2229\u2557\u2510): save it as plain "
         "text\n"},
        {"a blank directory path", sample::configuration("DIR.LST"),
         sample::list(1) + record("", "D:\\X", "blank"), 5,
         "quenlo: error 5 (Illegal function call): record 2: the directory path is blank\n"},
        {"a text file as the list", sample::configuration("DIR.LST"),
         "C:\\PCB\\DIR1\r\nC:\\PCB\r\n", 62,
         "quenlo: error 62 (Input past end of file): record 1: DIR.LST is read as records of 96 "
         "bytes, and 'DIR.LST' has 21 bytes: it ends inside record 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Board board;
        board.writeList(c.list);
        board.configure(c.configuration);
        const RunResult result = board.convert();
        expectShown(result, c.code);
        EXPECT_EQ(result.errors, c.line);
        EXPECT_FALSE(fileExists(board / "2.dat"));
    }
}

// A name that breaks a rule of names says which: the configuration's name and line 1 alike.
// Those the host judges are the POSIX host's here.
TEST(BlackBoxFailures, ABadNameSaysWhichRuleItBreaks) {
    struct Case {
        const char* what;
        std::string argument;
        std::string listPath;  // configuration line 1 of q.cfg
        bool posixHost;        // the POSIX host judges it, in words of its own
        std::string line;      // on standard error, after "quenlo: error 64 (Bad file name): "
    };
    const std::string aboveTheRoot = [] {
        std::string climb;
        for (int i = 0; i < 64; ++i) climb += "..\\";
        return climb;
    }();
    const std::string longPart(300, 'L');
    const Case cases[] = {
        {"a wild card", "q?.cfg", "DIR.LST", false,
         "'q?.cfg': a name holds no wild card (* or ?), and this one holds '?'"},
        {"a character no name holds", "q.cfg", "DIR[1].LST", false,
         "'DIR[1].LST': a name holds none of \" + , ; < = > [ ] |, and this one holds '['"},
        {"a control character", "q.cfg", "DIR\x01.LST", false,
         "'DIR\\x01.LST': a name holds no control character, and this one holds \\x01"},
        {"a colon inside", "q.cfg", "C:\\PCB:DIR.LST", false,
         "'C:\\PCB:DIR.LST': ':' stands only after a drive letter at the start of a name"},
        {"above the root of a drive", "q.cfg", "C:\\..\\..\\etc\\passwd", false,
         "'C:\\..\\..\\etc\\passwd': '..' climbs above the root of drive C:"},
        {"above the root", "q.cfg", "\\..\\DIR.LST", false,
         "'\\..\\DIR.LST': '..' climbs above the root"},
        {"above the root from the current directory", "q.cfg", aboveTheRoot + "DIR.LST", false,
         "'" + aboveTheRoot + "DIR.LST': '..' climbs above the root"},
        // Its last ".." the first above the root: $ABOVE stands for as many as that takes.
        {"one above the root from the current directory, the name ending there", "q.cfg", "$ABOVE",
         false, "'$ABOVE': '..' climbs above the root"},
        {"above the directory of a mapped drive", "q.cfg", "C:..\\DIR.LST", true,
         "'C:..\\DIR.LST': '..' climbs above the root of drive C: (QUENLO_DRIVE_C='$DIR')"},
        {"a name part too long for the host", "q.cfg", longPart, true,
         "'" + longPart +
             "': File name too long (a name part has at most 255 bytes here, and "
             "this name holds one of 300)"},
        {"a long name of Windows", "q.cfg", "\\\\?\\C:\\DIR.LST", true,
         "'\\\\?\\C:\\DIR.LST': a name that begins with \\\\?\\ is a long name of Windows; "
         "here its '?' is a wild card, which no name holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.posixHost && underWine()) continue;
        TempDir dir;
        const std::string home = std::filesystem::canonical(dir.path()).string();
        std::string above = "..";
        for (const char ch : home) {
            if (ch == '/') above += "\\..";
        }
        const auto replaced = [&](std::string text) {
            for (const auto& [mark, value] :
                 {std::pair<std::string, std::string>{"$DIR", home}, {"$ABOVE", above}}) {
                if (const auto at = text.find(mark); at != std::string::npos) {
                    text.replace(at, mark.size(), value);
                }
            }
            return text;
        };
        writeFile(dir / "DIR.LST", sample::list(1));
        writeFile(dir / "q.cfg", configFile(sample::configuration(replaced(c.listPath))));
        const RunResult result = runQuenlo({c.argument}, dir.path(), {"QUENLO_DRIVE_C=" + home});
        expectShown(result, 64);
        EXPECT_EQ(result.errors, replaced("quenlo: error 64 (Bad file name): " + c.line + "\n"));
        EXPECT_FALSE(fileExists(dir / "1.dat"));
    }
}

TEST(BlackBoxFailures, AConfigurationOfSixLinesIs62) {
    const Board board;
    board.writeList(sample::list(1));
    board.configure({"DIR.LST", "2", "3", "4", "5", "6"});
    const RunResult result = board.convert();
    expectShown(result, 62);
    EXPECT_FALSE(fileExists(board / "1.dat"));
}

TEST(BlackBoxFailures, ADataFileThatIsTheOpenListIs55AndTheListStaysAsItWas) {
    struct Case {
        const char* what;
        std::string listName;  // the list's name on disk, also configuration line 1
        std::string link;      // "hard" or "symbolic": 1.dat a link to the list
    };
    const Case cases[] = {
        {"the list named 1.dat", "1.dat", ""},
        {"the list named 1.DAT", "1.DAT", ""},
        {"1.dat a hard link to the list", "DIR.LST", "hard"},
        {"1.dat a symbolic link to the list", "DIR.LST", "symbolic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Board board;
        const std::string list = sample::list(3);
        writeFile(board / c.listName, list);
        if (c.link == "hard")
            std::filesystem::create_hard_link(board / c.listName, board / "1.dat");
        if (c.link == "symbolic") std::filesystem::create_symlink(c.listName, board / "1.dat");
        board.configure(sample::configuration(c.listName));
        const RunResult result = board.convert();
        expectShown(result, 55);
        EXPECT_EQ(readFile(board / c.listName), list);
        EXPECT_FALSE(fileExists(board / "2.dat"));
    }
}

class UnprivilegedRun : public ConversionTest {
  protected:
    void SetUp() override {
        if (const std::string why = whyNoUnprivilegedRun(); !why.empty()) GTEST_SKIP() << why;
        openToEveryone(board_.path());
    }
    const FilesReadableByEveryone readable_;
};

// `folder` closed to every user but its owner for the guard's lifetime, as a folder that only
// root may enter is; its mode is put back after.
class ClosedToOthers {
  public:
    explicit ClosedToOthers(std::string folder) : folder_(std::move(folder)) {
        struct stat status {};
        if (::stat(folder_.c_str(), &status) != 0 || ::chmod(folder_.c_str(), 0700) != 0) {
            throw std::runtime_error("cannot close " + folder_);
        }
        mode_ = status.st_mode & 07777;
    }
    ~ClosedToOthers() { ::chmod(folder_.c_str(), mode_); }
    ClosedToOthers(const ClosedToOthers&) = delete;
    ClosedToOthers& operator=(const ClosedToOthers&) = delete;

  private:
    std::string folder_;
    mode_t mode_ = 0;
};

// A build in a folder that user 65534 cannot enter (a clone in /root) still runs as that user.
TEST_F(UnprivilegedRun, StartsWhereverTheBuildIs) {
    const ClosedToOthers build(std::filesystem::path(programWords().back()).parent_path());
    board_.writeSample(1);
    const RunResult result = runQuenloUnprivileged({"q.cfg"}, board_.path());
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile(1));
}

TEST_F(UnprivilegedRun, AReadOnlyListIsReadNormally) {
    const std::string list = sample::list(2);
    board_.writeList(list);
    ::chmod((board_ / "DIR.LST").c_str(), 0444);
    board_.configure(sample::configuration("DIR.LST"));
    const RunResult result = runQuenloUnprivileged({"q.cfg"}, board_.path());
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile(1));
    EXPECT_EQ(readFile(board_ / "2.dat"), expectedDataFile(2));
    EXPECT_FALSE(fileExists(board_ / "3.dat"));
    EXPECT_EQ(readFile(board_ / "DIR.LST"), list);
}

TEST_F(UnprivilegedRun, AReadOnlyDataFileIs75AndTheFilesBeforeItStay) {
    board_.writeList(sample::list(3));
    board_.configure(sample::configuration("DIR.LST"));
    writeFile(board_ / "2.dat", "old\r\n");
    ::chmod((board_ / "2.dat").c_str(), 0444);
    const RunResult result = runQuenloUnprivileged({"q.cfg"}, board_.path());
    expectShown(result, 75);
    EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile(1));
    EXPECT_EQ(readFile(board_ / "2.dat"), "old\r\n");
    EXPECT_FALSE(fileExists(board_ / "3.dat"));
}

TEST_F(UnprivilegedRun, AnUnreadableConfigurationIs75) {
    board_.writeList(sample::list(1));
    board_.configure(sample::configuration("DIR.LST"));
    ::chmod((board_ / "q.cfg").c_str(), 0);
    const RunResult result = runQuenloUnprivileged({"q.cfg"}, board_.path());
    expectShown(result, 75);
    EXPECT_FALSE(fileExists(board_ / "1.dat"));
}

TEST(BlackBoxFailures, AFullMediumIs61WithTheEarlierDataFilesComplete) {
    const Board board;
    // Data files of about 6 KiB, two pages each, on a medium of an odd number of pages: the
    // failing file gets a page of its lines before the medium is full.
    const std::string line2(6000, 'L');
    const int records = 40;
    board.writeList(sample::list(records));
    board.configure(sample::configuration(board / "DIR.LST", line2));
    const TmpfsMount medium(board / "medium", "size=36k,mode=0755");
    if (!medium.failure().empty()) GTEST_SKIP() << medium.failure();
    const std::string cwd = board / "medium";
    const RunResult result = runQuenlo({board / "q.cfg"}, cwd);
    expectShown(result, 61);
    EXPECT_THAT(result.rows()[15], HasSubstr("Meaning : Your disk is full"));
    auto at = [&](int n) { return cwd + "/" + dataName(n); };
    int complete = 0;
    while (complete < records && fileExists(at(complete + 1)) &&
           readFile(at(complete + 1)) == expectedDataFile(complete + 1, line2)) {
        ++complete;
    }
    EXPECT_GE(complete, 1);
    EXPECT_LT(complete, records);
    ASSERT_TRUE(fileExists(at(complete + 1)));
    const std::string part = readFile(at(complete + 1));
    const std::string full = expectedDataFile(complete + 1, line2);
    EXPECT_LT(part.size(), full.size());
    EXPECT_EQ(full.substr(0, part.size()), part);
    EXPECT_FALSE(fileExists(at(complete + 2)));
    // The failing data file named on standard error with the host's own reason.
    EXPECT_THAT(result.errors,
                ::testing::MatchesRegex(
                    "quenlo: error 61 \\(Disk full\\): '" + std::to_string(complete + 1) +
                    "\\.dat': " + hostReason("No space left on device", "Disk full\\.") + "\n"));
    RecordProperty("complete_data_files", complete);
    RecordProperty("failing_file_bytes", static_cast<int>(part.size()));
}

TEST(BlackBoxFailures, AReadOnlyMediumIs70) {
    QUENLO_SKIP_UNDER_WINE(
        "Wine reports a read-only mount as access denied (75), not as write-protected");
    const Board board;
    board.writeList(sample::list(2));
    board.configure(sample::configuration(board / "DIR.LST"));
    const TmpfsMount medium(board / "medium", "size=64k", /*readOnly=*/true);
    if (!medium.failure().empty()) GTEST_SKIP() << medium.failure();
    const RunResult result = runQuenlo({board / "q.cfg"}, board / "medium");
    expectShown(result, 70);
    EXPECT_FALSE(fileExists(board / "medium/1.dat"));
}

}  // namespace
}  // namespace quenlo::test
