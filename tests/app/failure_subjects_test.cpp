// SPDX-License-Identifier: MIT
// What a failure names and why, on the one line a script reads on standard error: the file as
// the user gave it, or the record, and the host's own words for the failure. Whole runs in
// this process, each in a fresh directory, on the POSIX host's files with faults of the system
// scripted on its system calls; the screen's dump on standard output beside the line.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "support/board.h"
#include "support/privileges.h"
#include "support/scripted_calls.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

std::string hostText(int error) {
    return std::strerror(error);
}

// Stands for the run's directory, as the host names it, in the reason of a name not found.
constexpr std::string_view kRunDirectory = "$DIR";

// The reason of a name not found: the host's text and the path looked for, `relative` from the
// run's directory.
std::string notFound(const std::string& relative) {
    return hostText(ENOENT) + " (looked for '" + std::string(kRunDirectory) + "/" + relative + "')";
}

// `reason` with the run's directory in place of kRunDirectory.
std::string inRunDirectory(std::string reason, const std::string& directory) {
    if (const auto at = reason.find(kRunDirectory); at != std::string::npos) {
        reason.replace(at, kRunDirectory.size(), std::filesystem::canonical(directory).string());
    }
    return reason;
}

// The line of a failure: its code and standard text, what failed (a file's name quoted), the
// host's reason.
std::string failureLine(ErrorCode code, const std::string& subject, const std::string& reason) {
    std::string line = "quenlo: error " + std::to_string(code) + " (";
    line += messageText(code);
    line += "): " + subject;
    if (!reason.empty()) line += ": " + reason;
    return line + "\n";
}

// A run over q.cfg, whose line 1 is `list`, in a fresh work folder that is the current one for
// the preparations.
struct Conversion : InProcessConversion {
    ScopedCwd cwd{board.path()};

    void configure(const std::string& list, const std::string& line2 = "two") const {
        board.configure(sample::configuration(list, line2));
    }
};

constexpr int kPipeNumber = 250;

TEST(FailureSubjects, NameTheFileAsGivenOrTheRecordWithTheHostsReason) {
    struct Case {
        const char* what;
        std::function<void(Conversion&)> prepare;
        std::string commandLine;
        ErrorCode code;
        std::string subject;
        std::string reason;
    };
    const Case cases[] = {
        {"a missing configuration file, named as typed", [](Conversion&) {}, "Missing.Cfg", 53,
         "'Missing.Cfg'", notFound("Missing.Cfg")},
        {"a configuration of six lines",
         [](Conversion& r) {
             r.board.configure({"DIR.LST", "2", "3", "4", "5", "6"});
         },
         "q.cfg", 62, "'q.cfg'", "has 6 lines, but 7 are read"},
        {"a configuration name the intake refuses, with the rule it breaks", [](Conversion&) {},
         "q*.cfg", 64, "'q*.cfg'", "a name holds no wild card (* or ?), and this one holds '*'"},
        {"a configuration line longer than a text names the file and the line",
         [](Conversion& r) { r.configure("DIR.LST", std::string(40000, 'L')); }, "Q.cfg", 5,
         "'Q.cfg': line 2", "longer than 32,767 bytes"},
        {"a directory as DIR.LST, named as line 1 gives it",
         [](Conversion& r) {
             r.configure("Lists");
             std::filesystem::create_directory(r.board / "lists");
         },
         "q.cfg", 75, "'Lists'", hostText(EISDIR)},
        {"a directory on the list's path missing",
         [](Conversion& r) { r.configure("nowhere\\dir.lst"); }, "q.cfg", 76, "'nowhere\\dir.lst'",
         notFound("nowhere/dir.lst")},
        {"a list read that fails",
         [](Conversion& r) {
             r.configure("dir.lst");
             r.board.writeList(sample::list(2));
             r.calls.scriptOn(Call::Pread, "DIR.LST", {failWith(EIO)});
         },
         "q.cfg", 57, "'dir.lst'", hostText(EIO)},
        {"a list that cannot be positioned: a pipe, under a number of its own",
         [](Conversion& r) { r.configure("/proc/self/fd/250"); }, "q.cfg", 63,
         "'/proc/self/fd/250'", hostText(ESPIPE)},
        {"an all-blank directory path names the record",
         [](Conversion& r) {
             r.configure("DIR.LST");
             r.board.writeList(sample::list(2) + record("", "D:\\X", "blank"));
         },
         "q.cfg", 5, "record 3", "the directory path is blank"},
        {"a record cut short names the record, the record size and the list's length",
         [](Conversion& r) {
             r.configure("DIR.LST");
             r.board.writeList(sample::list(1) + "C:\\PCB\\CUT");
         },
         "q.cfg", 62, "record 2",
         "DIR.LST is read as records of 96 bytes, and 'DIR.LST' has 106 bytes (1 record and 10 "
         "bytes): it ends inside record 2"},
        {"a full medium names the data file",
         [](Conversion& r) {
             r.configure("DIR.LST");
             r.board.writeList(sample::list(3));
             // The medium takes a few bytes of it, then is full.
             r.calls.scriptOn(Call::Write, "2.dat", {onlyBytes(10), failWith(ENOSPC)});
         },
         "q.cfg", 61, "'2.dat'", hostText(ENOSPC)},
        {"a data file that is a symbolic link",
         [](Conversion& r) {
             r.configure("DIR.LST");
             r.board.writeList(sample::list(5));
             std::filesystem::create_symlink("elsewhere", r.board / "4.dat");
         },
         "q.cfg", 75, "'4.dat'", "a symbolic link: data files are never written through a link"},
        // Refused at once: the opening does not wait for a reader that may never come.
        {"a data file that is a FIFO no program reads",
         [](Conversion& r) {
             r.configure("DIR.LST");
             r.board.writeList(sample::list(3));
             ASSERT_EQ(::mkfifo((r.board / "2.dat").c_str(), 0644), 0);
         },
         "q.cfg", 57, "'2.dat'",
         "a FIFO that no program reads: a data file is written to a FIFO only while a program "
         "reads it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Conversion r;
        c.prepare(r);
        int fds[2] = {-1, -1};
        ASSERT_EQ(::pipe(fds), 0);
        ASSERT_EQ(::dup2(fds[0], kPipeNumber), kPipeNumber);
        ASSERT_EQ(::write(fds[1], "C:\\PCB", 6), 6);
        const RunResult result = r.run(c.commandLine);
        for (const int fd : {fds[0], fds[1], kPipeNumber}) ::close(fd);
        EXPECT_EQ(result.status, c.code);
        EXPECT_EQ(r.terminal.streams.errors(),
                  failureLine(c.code, c.subject, inRunDirectory(c.reason, r.board.path())));
        // The screen went to standard output, not a terminal: its 25 lines, the box's code in
        // them.
        const std::vector<std::string> rows = result.rows();
        ASSERT_EQ(rows.size(), 25u) << result.output;
        EXPECT_THAT(rows[14], ::testing::HasSubstr("[ " + std::to_string(c.code) + " ]"));
    }
}

TEST(FailureSubjects, ADirectoryAnotherRunHasLockedIsNamedAsTheCurrentOne) {
    Conversion r;
    r.configure("DIR.LST");
    r.board.writeList(sample::list(1));
    const int held = ::open(r.board.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const RunResult result = r.run();
    ::close(held);
    EXPECT_EQ(result.status, 70);
    EXPECT_EQ(r.terminal.streams.errors(),
              failureLine(70, "'.'",
                          "another run holds this directory: one run at a time writes the data "
                          "files of a directory"));
}

TEST(FailureSubjects, AFullMediumGivesTheHostsOwnReason) {
    TempDir dir;
    const TmpfsMount medium(dir / "medium", "size=4k,mode=0755");
    if (!medium.failure().empty()) GTEST_SKIP() << medium.failure();
    // The list and the configuration beside the medium, the data file on it.
    writeFile(dir / "q.cfg",
              configFile(sample::configuration("../DIR.LST", std::string(6000, 'L'))));
    writeFile(dir / "DIR.LST", sample::list(1));
    PosixFileSystem files;
    FakeTerminal terminal;
    const RunResult result = runInProcess(files, terminal, dir / "medium", "../q.cfg");
    EXPECT_EQ(result.status, 61);
    EXPECT_EQ(terminal.streams.errors(), failureLine(61, "'1.dat'", hostText(ENOSPC)));
}

}  // namespace
}  // namespace quenlo::test
