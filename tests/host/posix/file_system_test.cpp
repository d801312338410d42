// SPDX-License-Identifier: MIT
// The POSIX files of a real run: the lock on the output directory, and what the host does with
// the answers of the system calls it retries or takes in parts, scripted.
#include "host/posix/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/file_table.h"
#include "support/expected_screen.h"
#include "support/in_process.h"
#include "support/raised_code.h"
#include "support/scripted_calls.h"
#include "support/test_support.h"

namespace quenlo {
namespace {

TEST(PosixFileSystem, TheDirectoryLockLastsAsLongAsTheFileSystemThatTookIt) {
    test::TempDir dir;
    const test::ScopedCwd cwd(dir.path());
    auto first = std::make_unique<PosixFileSystem>();
    PosixFileSystem second;
    EXPECT_EQ(first->lockWorkingDirectory().failure, HostFailure::None);
    EXPECT_EQ(first->lockWorkingDirectory().failure, HostFailure::None);  // kept
    const HostStatus refused = second.lockWorkingDirectory();
    EXPECT_EQ(refused.failure, HostFailure::Locked);
    EXPECT_EQ(refused.reason, kDirectoryHeldReason);
    first.reset();
    EXPECT_EQ(second.lockWorkingDirectory().failure, HostFailure::None);
}

// ---- System calls with scripted answers --------------------------------------------------

using test::Answer;
using test::Call;
using test::failWith;
using test::onlyBytes;

// A file system on a fresh current directory whose system calls answer as scripted.
struct Scripted {
    // The order of these members matters: cwd needs the path of dir, and files takes its system
    // calls from calls. Destruction runs backwards, so files goes before the calls it uses.
    test::TempDir dir;
    test::ScopedCwd cwd{dir.path()};
    test::ScriptedCalls calls;
    PosixFileSystem files{[](char) { return std::string(); }, calls.table()};

    FileHandle open(const std::string& name, const std::string& bytes) {
        test::writeFile(dir / name, bytes);
        const OpenResult opened = files.openForReading(HostPath{false, {name}});
        EXPECT_EQ(opened.status.failure, HostFailure::None) << opened.status.reason;
        return opened.handle;
    }
    FileHandle create(const std::string& name) {
        const OpenResult opened = files.openForWriting(HostPath{false, {name}});
        EXPECT_EQ(opened.status.failure, HostFailure::None) << opened.status.reason;
        return opened.handle;
    }
};

// Letters repeat every 26 bytes, so a part that lands at the wrong offset shows up unless it is
// off by a multiple of 26. None of the scripted short counts is such a multiple.
std::string counting(std::size_t length) {
    std::string bytes(length, ' ');
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

// A long name of Windows (\\?\...) has a wild card here, as it always had: a bad name, for
// reading and for writing alike, and nothing is made.
TEST(PosixFileSystem, ALongNameOfWindowsIsABadName) {
    const test::TempDir dir;
    const test::ScopedCwd cwd(dir.path());
    test::writeFile(dir / "x", "x\r\n");
    PosixFileSystem fileSystem;
    FileTable files(fileSystem);
    for (const FileMode mode : {FileMode::Input, FileMode::Random, FileMode::Output}) {
        const auto failure = test::raisedFailure([&] { files.open(1, "\\\\?\\x", mode); });
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->code(), 64);
        EXPECT_EQ(failure->subject(), "'\\\\?\\x'");
        EXPECT_NE(failure->reason().find("long name of Windows"), std::string::npos);
        files.closeAll();
    }
    EXPECT_EQ(test::entries(dir.path()), std::vector<std::string>{"x"});
}

// Sizes and positions past 2^31 and 2^32, which a 32-bit system (armhf) gives only with 64-bit
// file offsets: a sparse file of more than 4 GiB opens for reading and for writing, with its
// length, its identity and its bytes past 2 GiB and 4 GiB in their places, and is cut to a
// length past 4 GiB.
TEST(PosixFileSystem, SizesAndPositionsPast4GiBAreTheFilesOwn) {
    constexpr std::uint64_t k2GiB = 2147483648ULL;
    constexpr std::uint64_t k4GiB = 4294967296ULL;
    constexpr std::uint64_t kLength = k4GiB + 4096;
    if (!test::mayWriteFileOf(kLength)) {
        GTEST_SKIP() << "RLIMIT_FSIZE keeps this process from making a file of 4 GiB";
    }
    const test::TempDir dir;
    const test::ScopedCwd cwd(dir.path());
    const struct Mark {
        std::uint64_t offset;
        std::string bytes;
    } marks[] = {{k2GiB + 5, "past 2 GiB"}, {k4GiB + 5, "past 4 GiB"}, {kLength - 4, "end!"}};
    {
        const Descriptor fd(::open("HUGE", O_WRONLY | O_CREAT | O_EXCL, 0644));
        ASSERT_GE(fd.get(), 0) << std::strerror(errno);
        for (const Mark& mark : marks) {
            ASSERT_EQ(::pwrite(fd.get(), mark.bytes.data(), mark.bytes.size(),
                               static_cast<off_t>(mark.offset)),
                      static_cast<ssize_t>(mark.bytes.size()))
                << std::strerror(errno);
        }
    }
    PosixFileSystem files;
    const OpenResult reading = files.openForReading(HostPath{false, {"HUGE"}});
    ASSERT_EQ(reading.status.failure, HostFailure::None) << reading.status.reason;
    for (const Mark& mark : marks) {
        std::string buffer(mark.bytes.size() + 8, '?');
        const IoResult got = files.readAt(reading.handle, static_cast<std::int64_t>(mark.offset),
                                          {buffer.data(), buffer.size()});
        EXPECT_EQ(got.failure, HostFailure::None) << got.reason;
        EXPECT_EQ(buffer.substr(0, got.count), kLength - mark.offset > buffer.size()
                                                   ? mark.bytes + std::string(8, '\0')
                                                   : mark.bytes)
            << mark.bytes;
    }
    EXPECT_NE(files.identity(reading.handle), FileId{});
    EXPECT_EQ(files.close(reading.handle).failure, HostFailure::None);

    const OpenResult writing = files.openForWriting(HostPath{false, {"HUGE"}});
    ASSERT_EQ(writing.status.failure, HostFailure::None) << writing.status.reason;
    EXPECT_EQ(writing.length, kLength);
    EXPECT_EQ(files.truncate(writing.handle, k4GiB + 1).failure, HostFailure::None);
    EXPECT_EQ(files.close(writing.handle).failure, HostFailure::None);
    EXPECT_EQ(std::filesystem::file_size(dir / "HUGE"), k4GiB + 1);
}

// Which file a name leads to is told also when the host refuses to open it for writing (a
// read-only list named as a data file, for a user who may not write it): the file table
// finds it open already, 55; a file it does not have open gets the refusal's code.
TEST(PosixFileSystem, AFileOpenAlreadyIs55AlsoWhereWritingItIsRefused) {
    struct Case {
        const char* what;
        std::string name;  // opened for writing while list.dat is open
        ErrorCode code;
    };
    const Case cases[] = {
        {"the open list", "list.dat", 55},
        {"the open list under another name", "LIST.DAT", 55},
        {"a file not open", "other.dat", 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scripted s;
        test::writeFile(s.dir / "list.dat", "the list\r\n");
        test::writeFile(s.dir / "other.dat", "another\r\n");
        FileTable table(s.files);
        table.open(1, "list.dat", FileMode::Random);
        s.calls.script(Call::Open, {failWith(EACCES)});
        EXPECT_EQ(test::raisedCode([&] { table.open(3, c.name, FileMode::Output); }), c.code);
        table.closeAll();
        EXPECT_EQ(test::readFile(s.dir / "list.dat"), "the list\r\n");
    }
}

// Scripted answers are used up first, then the real call goes through. With short counts of 10 and
// 25, the 120 bytes arrive as 10 from offset 40, 25 from offset 50 and 85 from offset 75: three
// calls.
TEST(PosixCalls, ABlockReadGoesOnAfterShortAndInterruptedReadsWithEveryByteInItsPlace) {
    const std::string content = counting(200);
    struct Case {
        const char* what;
        std::vector<Answer> answers;
        int calls;          // pread calls for the 120 bytes asked for
        std::size_t count;  // bytes delivered
        HostFailure failure;
    };
    const Case cases[] = {
        {"whole", {}, 1, 120, HostFailure::None},
        {"short, short, rest", {onlyBytes(10), onlyBytes(25)}, 3, 120, HostFailure::None},
        {"interrupted, then whole", {failWith(EINTR)}, 2, 120, HostFailure::None},
        {"short, interrupted, rest", {onlyBytes(7), failWith(EINTR)}, 3, 120, HostFailure::None},
        {"short, then an input/output error",
         {onlyBytes(30), failWith(EIO)},
         2,
         30,
         HostFailure::DeviceFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scripted s;
        const FileHandle handle = s.open("LIST", content);
        s.calls.script(Call::Pread, c.answers);
        std::string buffer(120, '?');
        // Bytes 40 to 159 of a 200-byte file: the end is never reached, so it adds no call to the
        // counts.
        const IoResult got = s.files.readAt(handle, 40, {buffer.data(), buffer.size()});
        EXPECT_EQ(got.failure, c.failure);
        EXPECT_EQ(got.count, c.count);
        // Holds on failure as well: the 30 bytes read before the error are delivered along with
        // it.
        EXPECT_EQ(buffer.substr(0, got.count), content.substr(40, got.count));
        EXPECT_EQ(s.calls.count(Call::Pread), c.calls);
        s.files.close(handle);
    }
}

// A short read does not mean the end; only a read of zero bytes does, hence the third call.
// Reaching the end is no failure, just a count below the 96 asked for.
TEST(PosixCalls, AReadAtTheEndOfTheFileStopsThere) {
    Scripted s;
    const FileHandle handle = s.open("LIST", counting(50));
    s.calls.script(Call::Pread, {onlyBytes(20)});
    std::string buffer(96, '?');
    const IoResult got = s.files.readAt(handle, 0, {buffer.data(), buffer.size()});
    EXPECT_EQ(got.failure, HostFailure::None);
    EXPECT_EQ(got.count, 50u);
    EXPECT_EQ(buffer.substr(0, 50), counting(50));
    EXPECT_EQ(s.calls.count(Call::Pread), 3);  // 20 bytes, 30 bytes, the end
    s.files.close(handle);
}

// Unlike readAt, read does not go on to fill the buffer: the 6 bytes of the line are returned
// after one successful call, though 16 were asked for.
TEST(PosixCalls, ALineReadIsRetriedOnlyWhenInterrupted) {
    struct Case {
        std::vector<Answer> answers;
        int calls;
        HostFailure failure;
    };
    for (const Case& c : {Case{{failWith(EINTR), failWith(EINTR)}, 3, HostFailure::None},
                          Case{{failWith(EIO)}, 1, HostFailure::DeviceFailure}}) {
        Scripted s;
        const FileHandle handle = s.open("Q.CFG", "line\r\n");
        s.calls.script(Call::Read, c.answers);
        std::string buffer(16, '?');
        const IoResult got = s.files.read(handle, {buffer.data(), buffer.size()});
        EXPECT_EQ(got.failure, c.failure);
        EXPECT_EQ(got.count, c.failure == HostFailure::None ? 6u : 0u);
        EXPECT_EQ(s.calls.count(Call::Read), c.calls);
        s.files.close(handle);
    }
}

// After 100 bytes and an interruption the write resumes at byte 100 with the remaining 200. An
// interruption takes no bytes and so does not move the position.
TEST(PosixCalls, AWriteGoesOnAfterShortAndInterruptedWritesAndCountsWhatTheMediumTook) {
    const std::string block = counting(300);
    struct Case {
        const char* what;
        std::vector<Answer> answers;
        int calls;
        std::size_t count;
        HostFailure failure;
    };
    const Case cases[] = {
        {"whole", {}, 1, 300, HostFailure::None},
        {"short, interrupted, rest", {onlyBytes(100), failWith(EINTR)}, 3, 300, HostFailure::None},
        {"short, then the medium full",
         {onlyBytes(100), failWith(ENOSPC)},
         2,
         100,
         HostFailure::DiskFull},
        {"the quota reached", {failWith(EDQUOT)}, 1, 0, HostFailure::DiskFull},
        {"an input/output error",
         {onlyBytes(64), failWith(EIO)},
         2,
         64,
         HostFailure::DeviceFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scripted s;
        const FileHandle handle = s.create("1.dat");
        s.calls.script(Call::Write, c.answers);
        const IoResult put = s.files.write(handle, {block.data(), block.size()});
        EXPECT_EQ(put.failure, c.failure);
        EXPECT_EQ(put.count, c.count);
        EXPECT_EQ(s.calls.count(Call::Write), c.calls);
        s.files.close(handle);
        // Compares the file with the reported count: a part written twice, skipped or left
        // uncounted would show here, also after a failure.
        EXPECT_EQ(test::readFile(s.dir / "1.dat"), block.substr(0, c.count));
    }
}

TEST(PosixCalls, CuttingAFileIsRetriedOnlyWhenInterrupted) {
    struct Case {
        const char* what;
        std::vector<Answer> answers;
        int calls;
        HostFailure failure;
        std::size_t sizeAfter;
    };
    const Case cases[] = {
        {"at once", {}, 1, HostFailure::None, 3},
        {"interrupted twice", {failWith(EINTR), failWith(EINTR)}, 3, HostFailure::None, 3},
        // Refusals and failures are answers, not reasons to try again.
        {"an input/output error", {failWith(EIO)}, 1, HostFailure::DeviceFailure, 9},
        {"refused", {failWith(EPERM)}, 1, HostFailure::AccessDenied, 9},
        // EINVAL on a regular file is a failure; only a FIFO or a device is let through.
        {"invalid on a regular file", {failWith(EINVAL)}, 1, HostFailure::DeviceFailure, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scripted s;
        test::writeFile(s.dir / "2.dat", "old bytes");
        // Opening for writing leaves the 9 old bytes in place; only truncate cuts them. A failed
        // cut therefore still finds 9.
        const FileHandle handle = s.create("2.dat");
        s.calls.script(Call::Ftruncate, c.answers);
        EXPECT_EQ(s.files.truncate(handle, 3).failure, c.failure);
        EXPECT_EQ(s.calls.count(Call::Ftruncate), c.calls);
        s.files.close(handle);
        EXPECT_EQ(test::readFile(s.dir / "2.dat").size(), c.sizeAfter);
    }
}

TEST(PosixCalls, AnInterruptedOpenIsMadeAgainAnInterruptedCloseIsNot) {
    Scripted s;
    s.calls.script(Call::Open, {failWith(EINTR)});
    // Two opens are counted: the interrupted one and its repeat. The helper's own writing of the
    // file does not pass through the scripted table.
    const FileHandle handle = s.open("Q.CFG", "x");
    EXPECT_EQ(s.calls.count(Call::Open), 2);
    // The descriptor is gone after an interrupted close: closing it again could close a
    // descriptor that another open has been given meanwhile.
    s.calls.script(Call::Close, {failWith(EINTR)});
    // The interruption is reported as success, not as a failure of the file.
    EXPECT_EQ(s.files.close(handle).failure, HostFailure::None);
    EXPECT_EQ(s.calls.count(Call::Close), 1);
}

TEST(PosixCalls, TheDirectoryLockIsRetriedWhenInterruptedAndRefusedWhenHeld) {
    struct Case {
        std::vector<Answer> answers;
        int calls;
        HostFailure failure;
    };
    for (const Case& c : {Case{{failWith(EINTR)}, 2, HostFailure::None},
                          Case{{failWith(EWOULDBLOCK)}, 1, HostFailure::Locked},
                          // No locks on this file system: the run goes on without one.
                          Case{{failWith(ENOLCK)}, 1, HostFailure::None}}) {
        Scripted s;
        s.calls.script(Call::Flock, c.answers);
        {
            PosixFileSystem files{[](char) { return std::string(); }, s.calls.table()};
            EXPECT_EQ(files.lockWorkingDirectory().failure, c.failure);
        }
        EXPECT_EQ(s.calls.count(Call::Flock), c.calls);
        // The directory is closed through the table it was opened by, the lock held or not.
        EXPECT_EQ(s.calls.count(Call::Close), 1);
        EXPECT_EQ(s.calls.openNames(), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace quenlo
