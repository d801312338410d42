// What a failure names and why: the file as the user gave it, or the record, and the host's
// own words for the failure, for the one line a script reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "conversion/configuration.h"
#include "conversion/data_file_writer.h"
#include "conversion/dir_list_reader.h"
#include "host/posix/file_system.h"
#include "support/fault_file_system.h"
#include "support/privileges.h"
#include "support/raised_code.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

// The file operations of one run in a fresh directory, which is the current one.
struct Files {
    // The order of these members counts: cwd is built from dir and table from fileSystem.
    // Destruction runs backwards, so the table goes first and the directory last.
    TempDir dir;
    ScopedCwd cwd{dir.path()};
    FaultFileSystem fileSystem;
    FileTable table{fileSystem};
};

std::string hostText(int error) {
    // The wording depends on the C library, so expected reasons are computed, not spelled out.
    // Returning a string copies the text before a later strerror call can overwrite it.
    return std::strerror(error);
}

// The pipe case spells this number out in "/proc/self/fd/250", both as the path and as the
// expected subject; change them together.
constexpr int kPipeNumber = 250;

const Configuration kConfiguration{{"DIR.LST", "two", "three", "four", "five", "six", "seven"}};

DirListRecord fields(int n) {
    return {sample::directoryPath(n), sample::diskPath(n), sample::description(n)};
}

// Reads the list as the walk does, up to the record whose rule raises.
void walk(Files& f, std::string_view list) {
    DirListReader reader(f.table, 1);
    reader.open(list);
    for (;;) {
        // The path has to be read before recordComplete is asked. No other field is read here, yet
        // a blank path in third place is reported as record 3, so this call alone moves on to the
        // next record.
        const std::string path = reader.readDirectoryPath();
        const ListRule rule = endOfListRule(path, reader.recordComplete());
        if (rule == ListRule::EndOfList) return;
        if (rule != ListRule::Continue) raiseRecordFailure(reader, rule);
    }
}

TEST(FailureSubjects, NameTheFileAsGivenOrTheRecordWithTheHostsReason) {
    struct Case {
        const char* what;
        std::function<void(Files&)> failing;
        ErrorCode code;
        std::string subject;
        std::string reason;
    };
    const Case cases[] = {
        {"a missing configuration file, named as typed",
         [](Files& f) { readConfiguration(f.table, "Missing.Cfg"); }, 53, "Missing.Cfg",
         hostText(ENOENT)},
        {"a configuration of six lines",
         [](Files& f) {
             // Six lines, one fewer than the seven that kConfiguration holds.
             writeFile(f.dir / "q.cfg", configFile({"DIR.LST", "2", "3", "4", "5", "6"}));
             readConfiguration(f.table, "q.cfg");
         },
         62, "q.cfg", ""},
        {"a configuration name the intake refuses",
         [](Files& f) { readConfiguration(f.table, "q*.cfg"); }, 64, "q*.cfg", ""},
        {"a directory as DIR.LST, named as line 1 gives it",
         [](Files& f) {
             // The directory is created as "lists" but asked for as "Lists". EISDIR shows that it
             // was found all the same, and the subject keeps the spelling given.
             std::filesystem::create_directory(f.dir / "lists");
             walk(f, "Lists");
         },
         75, "Lists", hostText(EISDIR)},
        {"a directory on the list's path missing", [](Files& f) { walk(f, "nowhere\\dir.lst"); },
         76, "nowhere\\dir.lst", hostText(ENOENT)},
        {"a list read that fails",
         [](Files& f) {
             writeFile(f.dir / "DIR.LST", sample::list(2));
             // The fault is set on the name on disk, while the walk asks for "dir.lst", which is
             // the name the failure must carry.
             Fault fault = failCall(HostCall::ReadAt, HostFailure::DeviceFailure, 1, "DIR.LST");
             fault.reason = "Input/output error";
             f.fileSystem.inject(fault);
             walk(f, "dir.lst");
         },
         57, "dir.lst", "Input/output error"},
        {"a list that cannot be positioned",
         [](Files& f) {
             // A pipe, under a number of its own so that its name is known.
             int fds[2];
             // A failed ASSERT leaves only this lambda; the case then fails below because nothing
             // was raised.
             ASSERT_EQ(::pipe(fds), 0);
             ASSERT_EQ(::dup2(fds[0], kPipeNumber), kPipeNumber);
             // With bytes waiting in the pipe, lack of data cannot be the cause; what a pipe
             // refuses is a change of position, hence ESPIPE.
             ASSERT_EQ(::write(fds[1], "C:\\PCB", 6), 6);
             // The failure is caught and thrown again so that all three descriptors are closed
             // first and number 250 is free afterwards.
             const auto failure = raisedFailure([&] { walk(f, "/proc/self/fd/250"); });
             for (const int fd : {fds[0], fds[1], kPipeNumber}) ::close(fd);
             if (failure) throw *failure;
         },
         63, "/proc/self/fd/250", hostText(ESPIPE)},
        {"an all-blank directory path names the record",
         [](Files& f) {
             writeFile(f.dir / "DIR.LST", sample::list(2) + record("", "D:\\X", "blank"));
             walk(f, "DIR.LST");
         },
         5, "record 3", ""},
        {"a record cut short names the record",
         [](Files& f) {
             // Ten of the 95 field bytes are there, and the first is neither zero nor 0x1a, so the
             // rule is CutShort and not the end of the list.
             writeFile(f.dir / "DIR.LST", sample::list(1) + "C:\\PCB\\CUT");
             walk(f, "DIR.LST");
         },
         62, "record 2", ""},
        {"a full medium names the data file",
         [](Files& f) {
             Fault full = partialWrite("2.dat", 100, HostFailure::DiskFull);
             full.reason = hostText(ENOSPC);
             f.fileSystem.inject(full);
             // The name is passed with a leading blank, but the subject is expected without it.
             writeDataFile(f.table, 3, " 2.dat", fields(2), "2.htm", kConfiguration);
         },
         61, "2.dat", hostText(ENOSPC)},
        {"a data file that is a symbolic link",
         [](Files& f) {
             // The link's target does not exist. ELOOP as the reason shows that the link itself
             // was refused, not followed to create "elsewhere".
             std::filesystem::create_symlink("elsewhere", f.dir / "4.dat");
             writeDataFile(f.table, 3, " 4.dat", fields(4), "4.htm", kConfiguration);
         },
         75, "4.dat", hostText(ELOOP)},
        {"a directory another run has locked",
         [](Files& f) {
             // A flock lock belongs to the open file description, so a second open of the
             // directory conflicts even within one process. That lets this test play the other
             // run.
             const int held = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
             ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
             const auto failure = raisedFailure([&] { f.table.lockWorkingDirectory(); });
             ::close(held);
             if (failure) throw *failure;
         },
         70, ".", hostText(EWOULDBLOCK)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each case, so no file or injected fault carries over to the next.
        Files f;
        const auto failure = raisedFailure([&] { c.failing(f); });
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->code(), c.code);
        EXPECT_EQ(failure->subject(), c.subject);
        // Empty for failures the program finds by itself, such as a short configuration, where no
        // host call failed.
        EXPECT_EQ(failure->reason(), c.reason);
    }
}

TEST(FailureSubjects, AFullMediumGivesTheHostsOwnReason) {
    TempDir dir;
    const TmpfsMount medium(dir / "medium", "size=4k,mode=0755");
    // Mounting needs rights the test may not have, so it is skipped with the mount's own message.
    if (!medium.failure().empty()) GTEST_SKIP() << medium.failure();
    const ScopedCwd cwd(dir / "medium");
    PosixFileSystem fileSystem;
    FileTable files(fileSystem);
    Configuration configuration = kConfiguration;
    // This line alone, at 6000 bytes, exceeds the 4096 the medium holds, so the write must run out
    // of space.
    configuration.lines[1] = std::string(6000, 'L');
    const auto failure = raisedFailure(
        [&] { writeDataFile(files, 3, " 1.dat", fields(1), "1.htm", configuration); });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->code(), 61);
    EXPECT_EQ(failure->subject(), "1.dat");
    EXPECT_EQ(failure->reason(), hostText(ENOSPC));
}

}  // namespace
}  // namespace quenlo::test
