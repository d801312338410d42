// SPDX-License-Identifier: MIT
// Runs of the built program where the files are out of the ordinary: data files that are
// links or FIFOs, a list that cannot be positioned, names ending in a separator, drives
// mapped onto directories, and two runs in one directory at once.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/board.h"
#include "support/expected_screen.h"
#include "support/privileges.h"
#include "support/program_under_test.h"
#include "support/started_runs.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

using sample::dataName;
using sample::expectedDataFile;
using ::testing::HasSubstr;

// The exit status is `code` and the error box shows it.
void expectShown(const RunResult& result, int code) {
    // A wrong status is noted and the check goes on, so the screen is compared as well. The row
    // count is an ASSERT because rows[14] does not exist on a shorter screen. That ASSERT leaves
    // this helper only: the calling test continues with its next line.
    EXPECT_EQ(result.status, code);
    const std::vector<std::string> rows = result.rows();
    ASSERT_EQ(rows.size(), 25u) << result.output;
    EXPECT_THAT(rows[14], HasSubstr("[ " + std::to_string(code) + " ]"));
}

// Data files 1 to `complete` hold their nine lines; there is none after them.
void expectDataFiles(const Board& board, int complete, int records) {
    // With `complete` 0 this loop does not run at all, which is how the callers state that a
    // failed run left no data file.
    for (int n = 1; n <= complete; ++n) {
        EXPECT_EQ(readFile(board / dataName(n)), expectedDataFile(n)) << n;
    }
    // The range goes one past the last record, to catch a file too many. For 3 complete of 3
    // records only 4.dat is looked for; for 0 of 3 it is 1.dat to 4.dat.
    for (int n = complete + 1; n <= records + 1; ++n) {
        EXPECT_FALSE(fileExists(board / dataName(n))) << n;
    }
}

// Each test starts from a board holding the sample with three records, so an undisturbed run gives
// 1.dat to 3.dat. Tests that need another configuration or an odd file change the board
// afterwards, before they run the program.
class BlackboxFiles : public ConversionTest {
  protected:
    void SetUp() override { board_.writeSample(3); }
};

TEST_F(BlackboxFiles, ADataFileThatIsASymbolicLinkIs75AndLinkAndTargetStayAsTheyAre) {
    QUENLO_SKIP_UNDER_WINE(
        "Wine shows a Linux symbolic link as the file it leads to, not as a reparse point");
    struct Case {
        const char* what;
        bool targetExists;
    };
    // The dangling link is a case of its own because a test for existence that follows links
    // reports such a name as absent, and creating the file through it would make the target
    // appear.
    for (const Case& c : {Case{"a link to another file", true}, Case{"a dangling link", false}}) {
        SCOPED_TRACE(c.what);
        // A new directory for each case, so the count of its entries at the end shows whether the
        // run made anything beside the target.
        TempDir other;
        const std::string target = other / "victim.txt";
        if (c.targetExists) writeFile(target, "not to be overwritten\n");
        // This removes the link left by the case before, not what it leads to, and does nothing
        // when the name is absent. Without it create_symlink would throw in the second case, as
        // the name would be taken.
        std::filesystem::remove(board_ / "2.dat");
        std::filesystem::create_symlink(target, board_ / "2.dat");
        // 1.dat there from an earlier run: the next data file is expected to be there too.
        writeFile(board_ / "1.dat", "old\r\n");
        const RunResult run = board_.convert();
        expectShown(run, 75);
        // The old content is gone, so record 1 was converted before the link stopped the run at
        // record 2. The missing 3.dat shows that nothing followed.
        EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile(1));
        EXPECT_FALSE(fileExists(board_ / "3.dat"));
        // An ASSERT, since read_symlink throws on a name that is no longer a link.
        ASSERT_TRUE(std::filesystem::is_symlink(board_ / "2.dat"));
        EXPECT_EQ(std::filesystem::read_symlink(board_ / "2.dat"), target);
        if (c.targetExists) {
            EXPECT_EQ(readFile(target), "not to be overwritten\n");
        } else {
            EXPECT_FALSE(fileExists(target));
        }
        EXPECT_EQ(entries(other.path()).size(), c.targetExists ? 1u : 0u);
    }
}

TEST_F(BlackboxFiles, ADataFileThatIsAFifoIsWrittenToItsReader) {
    ASSERT_EQ(::mkfifo((board_ / "2.dat").c_str(), 0644), 0);
    std::string received;
    // Opening a FIFO for reading blocks until a writer opens it, and convert() occupies this
    // thread until the program has ended, so the reader needs its own. Its loop ends when read
    // gives 0, after the last writer has closed, or a negative value on an error.
    std::thread reader([&] {
        const int fd = ::open((board_ / "2.dat").c_str(), O_RDONLY);
        if (fd < 0) return;
        char buffer[4096];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
            received.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(fd);
    });
    const RunResult run = board_.convert();
    // A reader still waiting (the run never opened the FIFO) is let go.
    const int release = ::open((board_ / "2.dat").c_str(), O_WRONLY | O_NONBLOCK);
    // The non-blocking open succeeds only if a reader has the FIFO open or is waiting in its own
    // open. Closing it again then gives that reader its end of file, so the join below cannot
    // hang. If the reader has already finished, the open fails and there is nothing to close.
    if (release >= 0) ::close(release);
    // `received` is shared with the thread without a lock; it may be looked at only after this
    // join.
    reader.join();

    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(received, expectedDataFile(2));
    EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile(1));
    EXPECT_EQ(readFile(board_ / "3.dat"), expectedDataFile(3));
}

// Without a reader the run does not wait for one: 57 at once, nothing written after it.
TEST_F(BlackboxFiles, ADataFileThatIsAFifoNoProgramReadsIs57AtOnce) {
    QUENLO_SKIP_UNDER_WINE(
        "Wine writes a FIFO whether a program reads it or not, and tells the program neither");
    ASSERT_EQ(::mkfifo((board_ / "2.dat").c_str(), 0644), 0);
    const RunResult run = board_.convert();
    // Record 1 comes before the FIFO and is complete, while record 3 is never reached.
    expectShown(run, 57);
    EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile(1));
    EXPECT_FALSE(fileExists(board_ / "3.dat"));
    struct stat st {};
    ASSERT_EQ(::stat((board_ / "2.dat").c_str(), &st), 0);
    // The FIFO must still be one: a run that replaced it by an ordinary file of the same name
    // would fail here.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(BlackboxFiles, AListFedThroughAPipeCannotBePositionedAndIs63) {
    QUENLO_SKIP_UNDER_WINE(
        "/dev/stdin is a Linux name; Wine opens the pipe behind it as a disk file");
    board_.configure(sample::configuration("/dev/stdin"));
    TempDir source;
    writeFile(source / "list", sample::list(3));
    // sh -c 'list=$1; shift; cat "$list" | "$@" q.cfg' sh LIST PROGRAM...
    std::vector<std::string> words{"/bin/sh", "-c", "list=$1; shift; cat \"$list\" | \"$@\" q.cfg",
                                   "sh", source / "list"};
    // The word after the script becomes $0 and the list's path $1. The shift drops that path, so
    // "$@" is exactly the program words added here. The status of a pipeline is that of its last
    // command, so 63 comes from the program and not from cat.
    for (const std::string& word : programWords()) words.push_back(word);
    const RunResult run =
        runProgram(words, board_.path(), currentEnvironment(programEnvironment()));
    expectShown(run, 63);
    expectDataFiles(board_, 0, 3);
}

TEST_F(BlackboxFiles, AFileTheHostFailsToReadIs57) {
    QUENLO_SKIP_UNDER_WINE(
        "Wine turns the input/output error of /proc/self/mem into another Windows error (71)");
    // Reading a process's memory from address 0 is an input/output error.
    struct Case {
        const char* what;
        std::string argument;
        std::string line1;
    };
    // In the first case the argument itself is the unreadable file, so the list name in q.cfg
    // plays no part. In the second the configuration is sound and the reading fails one step
    // later, at the list.
    for (const Case& c : {Case{"the configuration", "/proc/self/mem", "DIR.LST"},
                          Case{"the list", "q.cfg", "/proc/self/mem"}}) {
        SCOPED_TRACE(c.what);
        board_.configure(sample::configuration(c.line1));
        expectShown(runQuenlo({c.argument}, board_.path()), 57);
        expectDataFiles(board_, 0, 3);
    }
}

TEST_F(BlackboxFiles, ANameEndingInASeparatorIsResolvedAsTheHostResolvesIt) {
    std::filesystem::create_directory(board_ / "sub");
    struct Case {
        const char* what;
        std::string argument;
        std::string line1;
        int code;
        int windowsCode;  // Windows (Wine 8) calls a file's name with a separator after it invalid
    };
    // The codes depend on what the name is without its ending: an existing file gives 76, a
    // missing one 53 and a directory 75. So "DIR.LST\" is 76 although DIR.LST is there. Under Wine
    // only the rows with an existing file differ, with 64.
    const Case cases[] = {
        {"a list file with a back-slash after it", "q.cfg", "DIR.LST\\", 76, 64},
        {"a list file with a slash and a dot after it", "q.cfg", "dir.lst/.", 76, 64},
        {"a missing list with a separator after it", "q.cfg", "NOLIST\\", 53, 53},
        {"a directory with a separator after it", "q.cfg", "sub\\", 75, 75},
        {"a configuration file with a slash after it", "Q.CFG/", "DIR.LST", 76, 64},
        {"a configuration file with a back-slash after it", "q.cfg\\", "DIR.LST", 76, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        board_.configure(sample::configuration(c.line1));
        expectShown(runQuenlo({c.argument}, board_.path()), underWine() ? c.windowsCode : c.code);
        expectDataFiles(board_, 0, 3);
        // The missing list must not be created by the attempt to open it.
        EXPECT_FALSE(fileExists(board_ / "NOLIST"));
    }
    // Windows' own words for the invalid name say no more than that: the rule follows them.
    if (underWine()) {
        // The last case of the loop left a list name without a separator in the configuration, so
        // it has to be written again.
        board_.configure(sample::configuration("DIR.LST\\"));
        EXPECT_EQ(board_.convert().errors,
                  "quenlo: error 64 (Bad file name): 'DIR.LST\\': Invalid name. (a name that ends "
                  "in a separator names a directory)\n");
    }
}

TEST(BlackboxDrives, AMappedDriveLetterStartsTheNameInItsDirectory) {
    QUENLO_SKIP_UNDER_WINE(
        "drive letters are real drives on Windows, not directories the host maps them onto");
    struct Case {
        const char* what;
        std::string argument;
        std::string line1;
        std::vector<std::string> environment;  // '@' stands for the temporary directory
        int code;
    };
    // With C mapped to @/c, "C:\PCB\DIR.LST" leads to c/pcb/dir.lst, whatever the case of its
    // letters. An empty mapping ends like a mapping for some other drive, with 76. The last row
    // would arrive at the very same list, by way of c/../c, and is still refused with 64.
    const Case cases[] = {
        {"the list on drive C", "q.cfg", "C:\\PCB\\DIR.LST", {"QUENLO_DRIVE_C=@/c"}, 0},
        {"the variable named in small letters",
         "q.cfg",
         "c:\\pcb\\dir.lst",
         {"QUENLO_DRIVE_c=@/c"},
         0},
        {"relative to the drive's directory", "q.cfg", "C:PCB\\DIR.LST", {"QUENLO_DRIVE_C=@/c"}, 0},
        {"the argument on a mapped drive",
         "D:\\CFG\\Q.CFG",
         "C:\\PCB\\DIR.LST",
         {"QUENLO_DRIVE_C=@/c", "QUENLO_DRIVE_D=@/d"},
         0},
        {"another drive mapped", "q.cfg", "C:\\PCB\\DIR.LST", {"QUENLO_DRIVE_E=@/c"}, 76},
        {"an empty mapping", "q.cfg", "C:\\PCB\\DIR.LST", {"QUENLO_DRIVE_C="}, 76},
        {"a name without a drive", "q.cfg", "PCB\\DIR.LST", {"QUENLO_DRIVE_=@/c"}, 76},
        {"a name missing on the drive", "q.cfg", "C:\\PCB\\NONE.LST", {"QUENLO_DRIVE_C=@/c"}, 53},
        {"climbing above the drive's directory",
         "q.cfg",
         "C:..\\c\\PCB\\DIR.LST",
         {"QUENLO_DRIVE_C=@/c"},
         64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir root;
        std::filesystem::create_directories(root / "c/pcb");
        std::filesystem::create_directories(root / "d/cfg");
        std::filesystem::create_directories(root / "work");
        writeFile(root / "c/pcb/dir.lst", sample::list(2));
        // The same configuration goes to both places, so the row that names it on drive D differs
        // from the others only in how it is found.
        const std::string config = configFile(sample::configuration(c.line1));
        writeFile(root / "d/cfg/q.cfg", config);
        writeFile(root / "work/q.cfg", config);
        std::vector<std::string> environment;
        // The entry is taken by copy because the '@' is replaced in it, while the case itself is
        // const. An entry without '@', such as the empty mapping, is passed on as it is.
        for (std::string entry : c.environment) {
            if (const auto at = entry.find('@'); at != std::string::npos) {
                entry.replace(at, 1, root.path());
            }
            environment.push_back(entry);
        }
        const RunResult run = runQuenlo({c.argument}, root / "work", environment);
        if (c.code == 0) {
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_EQ(readFile(root / "work/1.dat"), expectedDataFile(1));
            EXPECT_EQ(readFile(root / "work/2.dat"), expectedDataFile(2));
        } else {
            expectShown(run, c.code);
            EXPECT_FALSE(fileExists(root / "work/1.dat"));
        }
        // The data files belong in the working directory: the mapped one must hold its list and
        // nothing else, even after a successful run.
        EXPECT_EQ(entries(root / "c/pcb"), std::vector<std::string>{"dir.lst"});
    }
}

TEST(BlackboxDrives, AnUnmappedDriveLetterNamesTheOneFileTree) {
    QUENLO_SKIP_UNDER_WINE(
        "drive letters are real drives on Windows, not directories the host maps them onto");
    TempDir root;
    std::filesystem::create_directories(root / "lists");
    writeFile(root / "lists/dir.lst", sample::list(1));
    // No mapping exists for X, so what follows the colon is taken as an absolute path of the host.
    // The mapping of C to a directory that should not exist must have no influence on it.
    std::string line1 = "X:" + root.path() + "/LISTS/DIR.LST";
    writeFile(root / "q.cfg", configFile(sample::configuration(line1)));
    const RunResult run = runQuenlo({"q.cfg"}, root.path(), {"QUENLO_DRIVE_C=/nowhere"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readFile(root / "1.dat"), expectedDataFile(1));
}

// ---- One run per directory ---------------------------------------------------------------

TEST(BlackboxConcurrentRuns, OfTwoRunsStartedTogetherOneWritesEveryFileAndTheOther70Nothing) {
    constexpr int kRecords = 3000;
    TempDir lists;
    writeFile(lists / "DIR.LST", sample::list(kRecords));
    // The second argument is a text that turns up again in every data file, so a file tells which
    // of the two runs wrote it. The list is named by its full path because the runs work in
    // another directory.
    writeFile(lists / "a.cfg", configFile(sample::configuration(lists / "DIR.LST", "run A")));
    writeFile(lists / "b.cfg", configFile(sample::configuration(lists / "DIR.LST", "run B")));
    for (int repeat = 1; repeat <= 5; ++repeat) {
        SCOPED_TRACE(repeat);
        TempDir work;
        StartGate gate;
        StartedRun a({lists / "a.cfg"}, work.path(), gate);
        StartedRun b({lists / "b.cfg"}, work.path(), gate);
        // Opened only once both runs have been set up, so that neither gets ahead by the time it
        // takes to construct the other.
        gate.open();
        const RunResult first = a.finish();
        const RunResult second = b.finish();

        // At least one run must succeed: statuses 0 and 70 give 0, but 70 and 70 give 70 and fail.
        // Should both end with 0, the check for 70 below fails on the second.
        ASSERT_EQ(std::min(first.status, second.status), 0) << first.output << second.output;
        const bool aWon = first.status == 0;
        expectShown(aWon ? second : first, 70);
        const std::string line2 = aWon ? "run A" : "run B";
        // The exact count rules out any extra file left behind by either run, and the loop below
        // rules out a data file carrying the loser's text.
        ASSERT_EQ(entries(work.path()).size(), static_cast<std::size_t>(kRecords));
        for (int n = 1; n <= kRecords; ++n) {
            ASSERT_EQ(readFile(work / dataName(n)), expectedDataFile(n, line2)) << n;
        }
    }
}

TEST_F(BlackboxFiles, ADirectoryLockedByAnotherProcessIs70AndGetsNoFile) {
    QUENLO_SKIP_UNDER_WINE(
        "the lock held here is a POSIX one; quenlo.exe's is a share mode, which only the "
        "programs of its Wine prefix see (the concurrent runs show it)");
    // The lock belongs to this open directory and lasts until its last descriptor is closed.
    // O_CLOEXEC keeps a started program from inheriting the descriptor; otherwise the test's own
    // lock could outlive the close below.
    const int held = ::open(board_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // LOCK_NB makes this fail at once, instead of waiting, if something else holds the lock.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const RunResult locked = board_.convert();
    ::close(held);
    expectShown(locked, 70);
    expectDataFiles(board_, 0, 3);
    // Once the lock is gone the run goes through.
    EXPECT_EQ(board_.convert().status, 0);
    expectDataFiles(board_, 3, 3);
}

TEST(BlackboxUnprivileged, ADirectoryThatCannotBeReadIsWrittenWithoutTheLock) {
    if (const std::string why = whyNoUnprivilegedRun(); !why.empty()) GTEST_SKIP() << why;
    QUENLO_SKIP_UNDER_WINE("Wine finds no name, however exact, in a directory it may not read");
    const FilesReadableByEveryone readable;
    const Board board;
    board.writeList(sample::list(3));
    board.configure(sample::configuration("DIR.LST"));
    // Search and write, no read: the directory cannot be opened to be locked.
    ASSERT_EQ(::chmod(board.path().c_str(), 0333), 0);
    const RunResult run = runQuenloUnprivileged({"q.cfg"}, board.path());
    // The mode is put back before any check, because listing the directory, as a recursive removal
    // must, needs the read permission.
    ASSERT_EQ(::chmod(board.path().c_str(), 0755), 0);
    EXPECT_EQ(run.status, 0) << run.output;
    expectDataFiles(board, 3, 3);
}

}  // namespace
}  // namespace quenlo::test
