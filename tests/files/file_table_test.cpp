// SPDX-License-Identifier: MIT
// The file operations under their file numbers, against real files in a temporary directory,
// with host failures injected where a real system would rarely give them.
#include "files/file_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fault_file_system.h"
#include "support/in_process.h"
#include "support/raised_code.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

using namespace std::string_literals;

// Tests of rules that hold in each mode loop over this array. A new mode has to be added by hand
// here and in modeName, or those tests pass without trying it.
constexpr FileMode kAllModes[] = {FileMode::Input, FileMode::Output, FileMode::Random};

const char* modeName(FileMode mode) {
    switch (mode) {
        case FileMode::Input:
            return "Input";
        case FileMode::Output:
            return "Output";
        case FileMode::Random:
            return "Random";
    }
    return "?";
}

// GoogleTest builds a new fixture for each test, so file numbers, injected faults and call counts
// start afresh. The order of the members matters: cwd takes the path of dir, and files works on
// fileSystem, so each must come after the one it uses. Destruction runs backwards, which ends the
// table while its file system still exists.
class FileOps : public ::testing::Test {
  protected:
    TempDir dir;
    ScopedCwd cwd{dir.path()};
    FaultFileSystem fileSystem;
    FileTable files{fileSystem};

    // Gives the code an opening raises, or 0 when it succeeds. After a 0 the number stays open, so
    // a test has to close it before opening it again.
    ErrorCode openCode(int number, std::string_view name, FileMode mode) {
        return raisedCode([&] { files.open(number, name, mode); });
    }
    // Positions count from 1. The text starts as question marks, so a byte that readBlock neither
    // read nor filled with zero would show up in a comparison.
    std::string readAt(int number, std::int64_t position, std::size_t width) {
        std::string text(width, '?');
        files.readBlock(number, position, text);
        return text;
    }
};

// ---- Random byte access ------------------------------------------------------------------

TEST_F(FileOps, RandomEmptyFileReadsZerosAndEndsOnlyAfterARead) {
    writeFile(dir / "EMPTY.LST", "");
    files.open(1, "EMPTY.LST", FileMode::Random);
    EXPECT_FALSE(files.atEnd(1));
    EXPECT_EQ(readAt(1, 1, 30), std::string(30, '\0'));
    EXPECT_TRUE(files.atEnd(1));
}

TEST_F(FileOps, RandomShortReadIsZeroFilledAndAFullReadClearsTheEnd) {
    const std::string content = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";  // 40 bytes
    writeFile(dir / "LIST", content);
    files.open(1, "LIST", FileMode::Random);
    EXPECT_EQ(readAt(1, 31, 30), content.substr(30) + std::string(20, '\0'));
    EXPECT_TRUE(files.atEnd(1));
    EXPECT_EQ(readAt(1, 1, 30), content.substr(0, 30));
    EXPECT_FALSE(files.atEnd(1));
    // Far past the end: all zeros, not a failure.
    EXPECT_EQ(readAt(1, 100000, 5), std::string(5, '\0'));
    EXPECT_TRUE(files.atEnd(1));
    EXPECT_EQ(readAt(1, 40, 1), "d");
    EXPECT_FALSE(files.atEnd(1));
}

TEST_F(FileOps, RandomReadTellsHowManyBytesCameFromTheFile) {
    writeFile(dir / "LIST", std::string(40, 'x'));
    files.open(1, "LIST", FileMode::Random);
    std::string text(30, '?');
    // The count tells real bytes from the zero fill, which the text alone cannot. With 40 bytes in
    // the file, a read of 30 at position 11 ends exactly on byte 40 and counts 30; one position
    // later it would end on 41 and counts 29.
    EXPECT_EQ(files.readBlock(1, 31, text), 10u);
    EXPECT_EQ(files.readBlock(1, 1, text), 30u);
    EXPECT_EQ(files.readBlock(1, 11, text), 30u);
    EXPECT_EQ(files.readBlock(1, 12, text), 29u);
    EXPECT_EQ(files.readBlock(1, 100000, text), 0u);
    std::string empty;
    EXPECT_EQ(files.readBlock(1, 1, empty), 0u);
}

TEST_F(FileOps, ARandomReadFailsOnlyWhenTheBytesAskedForAreNotThere) {
    std::string content;
    for (int i = 0; i < 200000; ++i) content.push_back(static_cast<char>('a' + i % 26));
    writeFile(dir / "LIST", content);
    // Bytes 1001 to 1010 (offsets 1000 to 1009) cannot be read.
    fileSystem.inject(badSpot("LIST", 1000, 10));
    files.open(1, "LIST", FileMode::Random);
    struct Case {
        std::int64_t position;
        std::size_t width;
        ErrorCode code;
    };
    // The order matters: all cases use one open file, so each read meets what the earlier ones
    // left read ahead. A read at position p of width w needs bytes p to p + w - 1: 952 with 50
    // ends on byte 1001, the first bad one, and fails, while 951 with 50 ends on 1000 and must
    // succeed even after the failures before it.
    const Case cases[] = {
        {1, 30, 0},      // the read ahead meets the bad spot; these bytes came before it
        {900, 100, 0},   // inside what was read ahead
        {952, 50, 57},   // its last byte lies in the bad spot
        {1000, 5, 57},   // its first
        {1011, 30, 0},   // after it
        {951, 50, 0},    // up to it, read again
        {70000, 95, 0},  // far after it
        {1005, 1, 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        std::string text(c.width, '?');
        EXPECT_EQ(raisedCode([&] { files.readBlock(1, c.position, text); }), c.code);
        if (c.code == 0) {
            EXPECT_EQ(text, content.substr(static_cast<std::size_t>(c.position - 1), c.width));
        }
    }
}

TEST_F(FileOps, AFailedReadLeavesNothingBehindForTheNextRead) {
    // A line file: the first read takes the whole file, the second fails, the third finds the
    // end.
    writeFile(dir / "IN.TXT", "one\r\n");
    // The 2 picks the host's second read of IN.TXT. The first readLine has already received all
    // five bytes, so the failure meets the call that would only have found the end.
    fileSystem.inject(failCall(HostCall::Read, HostFailure::DeviceFailure, 2, "IN.TXT"));
    files.open(1, "IN.TXT", FileMode::Input);
    EXPECT_EQ(files.readLine(1), "one");
    EXPECT_EQ(raisedCode([&] { files.readLine(1); }), 57);
    EXPECT_TRUE(files.atEnd(1));
    EXPECT_EQ(raisedCode([&] { files.readLine(1); }), 62);
    // A random file: a read ahead that reached the end, then a read before it that fails;
    // the host answers the reads after it, in what was read ahead before and outside it.
    const std::string content = std::string(50, 'a') + std::string(50, 'z');
    writeFile(dir / "LIST", content);
    fileSystem.inject(failCall(HostCall::ReadAt, HostFailure::DeviceFailure, 2, "LIST"));
    files.open(2, "LIST", FileMode::Random);
    // This first host read starts at offset 50 and covers the 50 bytes up to the end. Position 1
    // lies before them, so the next line needs a second host read, which is the one set to fail.
    EXPECT_EQ(readAt(2, 51, 30), content.substr(50, 30));
    EXPECT_EQ(raisedCode([&] { readAt(2, 1, 30); }), 57);
    EXPECT_EQ(readAt(2, 51, 30), content.substr(50, 30));
    EXPECT_EQ(readAt(2, 1, 30), content.substr(0, 30));
    EXPECT_FALSE(files.atEnd(2));
}

TEST_F(FileOps, ALineReadFailsOnlyAtTheFirstByteThatDidNotCome) {
    const std::string content = "one\r\ntwo\r\nthree\r\n";
    struct Case {
        // The bytes count from the start of the file: "one" with its CR LF is 5, "two" has its CR
        // at 9 and its LF at 10, and the whole content is 17. With all 17 delivered the three
        // lines come out and the fourth read still gives 57, not 62, because the host never
        // reported the end.
        std::size_t delivered;  // by the first read, before its failure
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {5, {"one"}},
        {9, {"one"}},  // the CR of "two" is there, the LF after it is needed too
        {10, {"one", "two"}},
        {content.size(), {"one", "two", "three"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delivered);
        const std::string name = "IN" + std::to_string(++n) + ".TXT";
        writeFile(dir / name, content);
        // accepted lets the failing call hand over its first bytes, and repeats keeps the failure
        // from being limited to that one call, so asking the host again does not get past it.
        Fault fault = failCall(HostCall::Read, HostFailure::DeviceFailure, 1, name);
        fault.accepted = c.delivered;
        fault.repeats = true;
        fileSystem.inject(fault);
        files.open(1, name, FileMode::Input);
        for (const std::string& line : c.lines) EXPECT_EQ(files.readLine(1), line);
        EXPECT_EQ(raisedCode([&] { files.readLine(1); }), 57);
        files.close(1);
    }
}

// A list longer than 32-bit positions reach, without a file of 2 GiB: every byte of it is
// 'r', as far as the host says the file goes.
class LongListFileSystem : public FileSystem {
  public:
    static constexpr std::int64_t kLength = 2147483648LL + 1000;
    OpenResult openForReading(const HostPath&) override { return {}; }
    OpenResult openForWriting(const HostPath&) override {
        return OpenResult::failed({HostFailure::AccessDenied, {}});
    }
    IoResult readAt(FileHandle, std::int64_t offset, std::span<char> buffer) override {
        const auto count =
            static_cast<std::size_t>(std::clamp<std::int64_t>(kLength - offset, 0, buffer.size()));
        std::fill_n(buffer.begin(), count, 'r');
        return {{}, count};
    }
    IoResult read(FileHandle, std::span<char>) override { return {}; }
    IoResult write(FileHandle, std::span<const char>) override { return {}; }
    HostStatus truncate(FileHandle, std::uint64_t) override { return {}; }
    HostStatus close(FileHandle) override { return {}; }
    FileId identity(FileHandle) override { return {}; }
    HostStatus lockWorkingDirectory() override { return {}; }
};

TEST_F(FileOps, ARecordEndingPastTheLast32BitPositionIs63) {
    struct Case {
        std::int64_t position;
        ErrorCode code;
    };
    // A record of 95 bytes read at a position: it ends on byte 2,147,483,647 at the latest.
    const Case cases[] = {
        {2147483647LL - 94 - 96, 0}, {2147483647LL - 94, 0}, {2147483647LL - 93, 63},
        {2147483647LL - 10, 63},     {2147483648LL, 63},
    };
    // Two lists longer than the positions reach: the host's above, and a sparse file of zeros
    // on disk where this process may make one.
    struct List {
        const char* what;
        FileTable& table;
        char byte;  // every byte of the list
    };
    LongListFileSystem longList;
    FileTable longListFiles(longList);
    longListFiles.open(1, "DIR.LST", FileMode::Random);
    std::vector<List> lists = {{"the host's long list", longListFiles, 'r'}};
    constexpr std::uintmax_t kSparseLength = 2147483648ULL + 100;
    const bool sparseFile = mayWriteFileOf(kSparseLength);
    if (sparseFile) {
        writeFile(dir / "HUGE", "");
        std::filesystem::resize_file(dir / "HUGE", kSparseLength);
        files.open(1, "HUGE", FileMode::Random);
        lists.push_back({"a sparse file", files, '\0'});
    }
    for (const List& list : lists) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << list.what << ", position " << c.position);
            std::string record(95, '?');
            EXPECT_EQ(raisedCode([&] { list.table.readBlock(1, c.position, record); }), c.code);
            if (c.code == 0) {
                EXPECT_EQ(record, std::string(95, list.byte));
            }
        }
    }
    // Where files of this process may not grow to 2 GiB (RLIMIT_FSIZE), the host's long list
    // alone is read; the test says so.
    if (!sparseFile) RecordProperty("sparse_file", "left out: RLIMIT_FSIZE");
}

TEST_F(FileOps, AListIsReadFromTheHostOnceFor64KiB) {
    // 1,000 records and one pass past them, as the walk reads them: two host reads, the
    // second one reaching the end, which later reads are answered from.
    writeFile(dir / "LIST", std::string(96000, 'r'));
    files.open(1, "LIST", FileMode::Random);
    std::string record(95, '?');
    // Each step is a record of 95 bytes and one byte between, 96 in all, so 1,000 steps use up the
    // 96,000 bytes and the 1,001st read starts at 96001, past the end. The record at 65473 crosses
    // the 65,536 bytes of the first host read and causes the second, which comes back short at the
    // end of the file.
    for (std::int64_t position = 1; position <= 96001; position += 96) {
        files.readBlock(1, position, record);
    }
    EXPECT_TRUE(files.atEnd(1));
    EXPECT_EQ(fileSystem.calls(HostCall::ReadAt), 2);
}

TEST_F(FileOps, RandomReadIntoAnEmptyTextLeavesTheEndState) {
    writeFile(dir / "LIST", "0123456789");
    files.open(1, "LIST", FileMode::Random);
    std::string empty;
    // Position 500 is far past the 10 bytes, yet a read of no bytes leaves the end state false;
    // after a short read the same call at position 1 leaves it true.
    files.readBlock(1, 500, empty);
    EXPECT_FALSE(files.atEnd(1));
    readAt(1, 5, 30);
    ASSERT_TRUE(files.atEnd(1));
    files.readBlock(1, 1, empty);
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(files.atEnd(1));
}

TEST_F(FileOps, RandomReadSeesTheFileAsItIsOnDiskAtEveryPosition) {
    std::string content;
    for (int i = 0; i < 200000; ++i) content.push_back(static_cast<char>('A' + i % 23));
    writeFile(dir / "BIG", content);
    files.open(1, "BIG", FileMode::Random);
    // The positions jump across the 64 KiB read ahead: 65530 with 30 bytes straddles offset
    // 65,536, 65537 starts exactly on it, and 7 goes back before it. 199990 has only 11 bytes
    // left, so it is the one short read, and 150000 after it has to clear the end state.
    for (const std::int64_t position : {1, 65530, 65537, 131000, 7, 199990, 150000}) {
        SCOPED_TRACE(position);
        const std::string got = readAt(1, position, 30);
        std::string expected = content.substr(static_cast<std::size_t>(position - 1), 30);
        const bool shortRead = expected.size() < 30;
        expected.resize(30, '\0');
        EXPECT_EQ(got, expected);
        EXPECT_EQ(files.atEnd(1), shortRead);
    }
}

TEST_F(FileOps, MisusedNumbersModesAndPositionsRaiseTheirCodes) {
    writeFile(dir / "IN.TXT", "line\r\n");
    writeFile(dir / "LIST", "0123456789");
    files.open(1, "IN.TXT", FileMode::Input);
    files.open(2, "LIST", FileMode::Random);
    files.open(3, "OUT.TXT", FileMode::Output);
    std::string text(5, ' ');
    struct Case {
        const char* what;
        std::function<void()> operation;
        ErrorCode code;
    };
    // Numbers run from 1 to 255. A number out of that range and a number not open both raise 52, a
    // file open in another mode raises 54, and a position below 1 or above 2147483647 raises 63.
    const Case cases[] = {
        {"block at position 0", [&] { files.readBlock(2, 0, text); }, 63},
        {"block at position -1", [&] { files.readBlock(2, -1, text); }, 63},
        {"block beyond 32-bit positions", [&] { files.readBlock(2, 2147483648LL, text); }, 63},
        {"block from a number not open", [&] { files.readBlock(9, 1, text); }, 52},
        {"block from number 0", [&] { files.readBlock(0, 1, text); }, 52},
        {"block from number 256", [&] { files.readBlock(256, 1, text); }, 52},
        {"block from an input file", [&] { files.readBlock(1, 1, text); }, 54},
        {"block from an output file", [&] { files.readBlock(3, 1, text); }, 54},
        {"line from a number not open", [&] { files.readLine(9); }, 52},
        {"line from number 300", [&] { files.readLine(300); }, 52},
        {"line from a random file", [&] { files.readLine(2); }, 54},
        {"line from an output file", [&] { files.readLine(3); }, 54},
        {"line to a number not open", [&] { files.writeLine(9, "x"); }, 52},
        {"line to number -1", [&] { files.writeLine(-1, "x"); }, 52},
        {"line to an input file", [&] { files.writeLine(1, "x"); }, 54},
        {"line to a random file", [&] { files.writeLine(2, "x"); }, 54},
        {"end test of a number not open", [&] { files.atEnd(9); }, 52},
        {"end test of an output file", [&] { files.atEnd(3); }, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(raisedCode(c.operation), c.code);
    }
    // None of that disturbed the open files.
    EXPECT_EQ(files.readLine(1), "line");
    EXPECT_EQ(readAt(2, 1, 4), "0123");
}

TEST_F(FileOps, HostReadFailuresRaiseTheCodeOfTheirCause) {
    writeFile(dir / "LIST", std::string(100, 'x'));
    writeFile(dir / "IN.TXT", "line\r\n");
    const std::pair<HostFailure, ErrorCode> cases[] = {
        {HostFailure::Locked, 70},
        {HostFailure::AccessDenied, 75},
        {HostFailure::DeviceFailure, 57},
    };
    int n = 0;
    for (const auto& [failure, code] : cases) {
        SCOPED_TRACE(code);
        ++n;
        // n counts the host calls over the whole test. Each round makes one ReadAt and one Read,
        // so in round 2 it is the second call of each kind that fails. One more host read in a
        // round would shift the rounds after it.
        fileSystem.inject(failCall(HostCall::ReadAt, failure, n));
        fileSystem.inject(failCall(HostCall::Read, failure, n));
        files.open(1, "LIST", FileMode::Random);
        files.open(2, "IN.TXT", FileMode::Input);
        EXPECT_EQ(raisedCode([&] { readAt(1, 1, 30); }), code);
        EXPECT_EQ(raisedCode([&] { files.readLine(2); }), code);
        files.closeAll();
    }
}

// ---- Reading lines -----------------------------------------------------------------------

TEST_F(FileOps, LinesFollowTheLineRules) {
    struct Case {
        const char* what;
        // A std::string, because some contents hold byte 0; those rows need the s suffix, as a
        // plain literal would be cut at its first byte 0.
        std::string content;
        std::vector<std::string> lines;  // then the next read raises 62
    };
    // The first CR or LF in a file decides how the rest is split. In "x\r\none\ntwo\r\n" the CR
    // comes first, so the later lone LF stays inside the second line. In "a\nb\r\r\nc\r\rd\n" the
    // LF comes first: of the two CRs before the second LF one is dropped and one kept, giving
    // "b\r", and the CRs before d are plain text.
    const Case cases[] = {
        {"CR LF ends a line", "one\r\ntwo\r\n", {"one", "two"}},
        {"a lone CR ends a line", "one\rtwo\r", {"one", "two"}},
        {"CR CR gives an empty line", "one\r\rtwo", {"one", "", "two"}},
        {"an empty line between", "\r\n\r\nx\r\n", {"", "", "x"}},
        // After a CR first, a lone LF is text, and so is a CR right after it.
        {"CR first: a lone LF is text", "x\r\none\ntwo\r\n", {"x", "one\ntwo"}},
        {"CR first: LF alone up to the end", "x\ra\nb\nc\n", {"x", "a\nb\nc\n"}},
        {"CR first: CR after LF is text", "x\rone\n\rtwo\r\nthree", {"x", "one\n\rtwo", "three"}},
        {"CR first: LF CR LF", "x\r\na\n\r\nb\r\n", {"x", "a\n\r\nb"}},
        // After a LF first, each LF ends a line and one CR before a line's end is dropped.
        {"LF first: LF ends a line", "one\ntwo\r\n", {"one", "two"}},
        {"LF first: LF alone up to the end", "a\nb\nc\n", {"a", "b", "c"}},
        {"LF first: an inner CR is text", "one\n\rtwo\r\nthree", {"one", "\rtwo", "three"}},
        {"LF first: LF CR LF", "a\n\r\nb\r\n", {"a", "", "b"}},
        {"LF first: only one CR dropped", "a\nb\r\r\nc\r\rd\n", {"a", "b\r", "c\r\rd"}},
        {"LF first: a CR before the end or 26 dropped", "a\nb\r\x1a", {"a", "b"}},
        {"LF first: a CR at the end of the file dropped", "a\nb\r", {"a", "b"}},
        {"LF first: byte 0 after the CR dropped", "a\nb\r\0\nc\r\0d\n"s, {"a", "b", "c\rd"}},
        {"byte 0 is dropped", "o\0n\0e\r\n\0\r\n"s, {"one", ""}},
        {"a line of byte 0 alone", "\0"s, {""}},
        {"byte 26 at the start", "\x1aone\r\n", {}},
        {"byte 26 at a line start", "one\r\n\x1atwo\r\n", {"one"}},
        {"byte 26 inside a line", "one\r\ntw\x1ao\r\nthree\r\n", {"one", "tw"}},
        {"byte 26 after a lone CR", "one\r\x1a\n", {"one"}},
        {"the end without a line end", "one\r\ntwo", {"one", "two"}},
        {"an empty file", "", {}},
        {"a CR as the last byte", "one\r", {"one"}},
        {"other control bytes are text", "\t\x1b[31m\x7f\r\n", {"\t\x1b[31m\x7f"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "T" + std::to_string(++n) + ".TXT";
        writeFile(dir / name, c.content);
        files.open(1, name, FileMode::Input);
        for (const std::string& line : c.lines) EXPECT_EQ(files.readLine(1), line);
        EXPECT_TRUE(files.atEnd(1));
        EXPECT_EQ(raisedCode([&] { files.readLine(1); }), 62);
        EXPECT_EQ(raisedCode([&] { files.readLine(1); }), 62);  // and stays there
        files.close(1);
    }
}

TEST_F(FileOps, InputEndTestTellsWhetherAByteIsLeft) {
    const std::pair<const char*, std::string> cases[] = {
        {"two lines", "one\r\ntwo"},
        {"a byte 0 first on the second line", "one\r\n\0two"s},
    };
    int n = 0;
    for (const auto& [what, content] : cases) {
        SCOPED_TRACE(what);
        const std::string name = "E" + std::to_string(++n) + ".TXT";
        writeFile(dir / name, content);
        files.open(1, name, FileMode::Input);
        // The end test on an input file looks ahead without using up a byte, so the line read
        // after it is whole. In the second content the byte after line one is a 0, which is
        // dropped from the line's text, and it still counts as a byte left.
        EXPECT_FALSE(files.atEnd(1));
        EXPECT_EQ(files.readLine(1), "one");
        EXPECT_FALSE(files.atEnd(1));
        EXPECT_EQ(files.readLine(1), "two");
        EXPECT_TRUE(files.atEnd(1));
        EXPECT_EQ(raisedCode([&] { files.readLine(1); }), 62);
        EXPECT_TRUE(files.atEnd(1));
        // The host was asked twice: once for the bytes, once more for the end, which stays.
        EXPECT_EQ(fileSystem.calls(HostCall::Read, name), 2);
        files.close(1);
    }
}

// 5, naming the file as given and the line, for the one line a script reads.
TEST_F(FileOps, ALineStopsAtTheLengthOfATextWith5) {
    writeFile(dir / "LONG.TXT", std::string(32767, 'a') + "\r\n" + std::string(32768, 'b'));
    files.open(1, "long.txt", FileMode::Input);
    EXPECT_EQ(files.readLine(1), std::string(32767, 'a'));
    const auto tooLong = raisedFailure([&] { files.readLine(1); });
    ASSERT_TRUE(tooLong.has_value());
    EXPECT_EQ(tooLong->code(), 5);
    EXPECT_EQ(tooLong->subject(), "'long.txt': line 2");
    EXPECT_EQ(tooLong->reason(), "longer than 32,767 bytes");
    // With LF line ends the CR dropped before a line's end does not count.
    writeFile(dir / "UNIX.TXT",
              "x\n" + std::string(32767, 'a') + "\r\n" + std::string(32766, 'b') + "\r\rc\n");
    files.open(2, "UNIX.TXT", FileMode::Input);
    EXPECT_EQ(files.readLine(2), "x");
    EXPECT_EQ(files.readLine(2), std::string(32767, 'a'));
    const auto third = raisedFailure([&] { files.readLine(2); });
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(third->code(), 5);
    EXPECT_EQ(third->subject(), "'UNIX.TXT': line 3");
}

// ---- Writing text ------------------------------------------------------------------------

TEST_F(FileOps, OutputIsStoredInBlocksOf512) {
    struct Case {
        std::vector<std::size_t> lineLengths;  // each line is followed by CR LF
        std::vector<std::size_t> storedBeforeClose;
        std::vector<std::size_t> storedByClose;
    };
    // A full block is held until one more byte arrives. A line of 510 makes 512 bytes with its CR
    // LF and stays in memory until the close; a line of 511 makes 513, which sends out 512 and
    // leaves 1. Two lines of 300 make 604, so 512 go out and 92 remain.
    const Case cases[] = {
        {{}, {}, {}},
        {{50, 50, 50}, {}, {156}},
        {{510}, {}, {512}},         // exactly one block: stored only by the close
        {{511}, {512}, {1}},        // 513 bytes
        {{512}, {512}, {2}},        // the block fills before the line end
        {{1022}, {512}, {512}},     // 1024 bytes
        {{1023}, {512, 512}, {1}},  // 1025 bytes
        {{300, 300}, {512}, {92}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "out" + std::to_string(++n) + ".txt";
        SCOPED_TRACE(name);
        files.open(3, name, FileMode::Output);
        std::string expected;
        for (std::size_t length : c.lineLengths) {
            // The letter depends on the bytes so far, so the two lines of the last case differ:
            // the first is all a, the second, after 302 bytes, all q. Lost or swapped parts show
            // in the comparison.
            const std::string line(length, static_cast<char>('a' + expected.size() % 26));
            files.writeLine(3, line);
            expected += line + "\r\n";
        }
        EXPECT_EQ(fileSystem.writeSizes(name), c.storedBeforeClose);
        files.close(3);
        std::vector<std::size_t> all = c.storedBeforeClose;
        all.insert(all.end(), c.storedByClose.begin(), c.storedByClose.end());
        EXPECT_EQ(fileSystem.writeSizes(name), all);
        EXPECT_EQ(readFile(dir / name), expected);
    }
}

TEST_F(FileOps, OutputDiscardsTheOldContentWhenItsFirstBlockIsStored) {
    const std::string old(2000, 'o');
    // The three runs write nothing, less than a block, and 707 bytes, which is more than one
    // block. Each starts over 2,000 old bytes and has to end with the new bytes alone, even where
    // nothing was written.
    for (const std::vector<std::string>& lines :
         {std::vector<std::string>{}, {"new"}, {std::string(700, 'n'), "end"}}) {
        SCOPED_TRACE(lines.size());
        writeFile(dir / "OLD.TXT", old);
        files.open(3, "OLD.TXT", FileMode::Output);
        EXPECT_EQ(readFile(dir / "OLD.TXT"), old);  // nothing discarded by the opening
        std::string expected;
        for (const std::string& line : lines) {
            files.writeLine(3, line);
            expected += line + "\r\n";
        }
        files.close(3);
        EXPECT_EQ(readFile(dir / "OLD.TXT"), expected);
    }
}

TEST_F(FileOps, OutputCreatesAMissingFileEmptyAtOnce) {
    files.open(3, "new.txt", FileMode::Output);
    ASSERT_TRUE(fileExists(dir / "new.txt"));
    EXPECT_EQ(readFile(dir / "new.txt"), "");
    files.writeLine(3, "x");
    EXPECT_EQ(readFile(dir / "new.txt"), "");  // still in the block
    files.close(3);
    EXPECT_EQ(readFile(dir / "new.txt"), "x\r\n");
    // A file just created has nothing to discard; one that was there has.
    EXPECT_EQ(fileSystem.calls(HostCall::Truncate), 0);
    files.open(3, "new.txt", FileMode::Output);
    files.close(3);
    EXPECT_EQ(fileSystem.calls(HostCall::Truncate), 1);
    EXPECT_EQ(readFile(dir / "new.txt"), "");
}

// A file that was there is written over from its first byte and cut to its new length only
// once its last block is stored: at no moment is it shorter than the new bytes so far, and a
// kill between two stores leaves the new bytes with the old ones after them.
TEST_F(FileOps, AFileIsWrittenOverAndCutToItsNewLengthAtTheClose) {
    const std::string old(1000, 'o');
    writeFile(dir / "A.TXT", old);
    files.open(3, "A.TXT", FileMode::Output);
    EXPECT_EQ(readFile(dir / "A.TXT"), old);  // nothing discarded by the opening
    files.writeLine(3, std::string(600, 'n'));
    // The line and its CR LF are 602 bytes: one block of 512 lies over the old bytes, 488 old ones
    // follow, and 90 wait in memory. The close stores those 90 and only then cuts the 1,000 bytes
    // to 602.
    EXPECT_EQ(readFile(dir / "A.TXT"), std::string(512, 'n') + std::string(488, 'o'));
    EXPECT_EQ(fileSystem.calls(HostCall::Truncate), 0);
    files.close(3);
    EXPECT_EQ(readFile(dir / "A.TXT"), std::string(600, 'n') + "\r\n");
    EXPECT_EQ(fileSystem.calls(HostCall::Truncate), 1);

    // A file no longer than its new content is not cut at all.
    for (const std::string& shorter : {std::string("old\r\n"), std::string("0123456789\r\n")}) {
        writeFile(dir / "B.TXT", shorter);
        files.open(3, "B.TXT", FileMode::Output);
        // Ten characters and CR LF are 12 bytes, over an old file of 5 and then one of exactly 12.
        // In neither is anything left behind the new end, so the count of cuts stays at 1.
        files.writeLine(3, "ten bytes!");
        files.close(3);
        EXPECT_EQ(readFile(dir / "B.TXT"), "ten bytes!\r\n");
    }
    EXPECT_EQ(fileSystem.calls(HostCall::Truncate), 1);
}

TEST_F(FileOps, AFailedCutIsRaisedByTheCloseWithTheNewContentWhole) {
    const std::string old = "old content that is longer\r\n";
    writeFile(dir / "A.TXT", old);
    fileSystem.inject(failCall(HostCall::Truncate, HostFailure::AccessDenied, 1));
    files.open(3, "A.TXT", FileMode::Output);
    files.writeLine(3, "new");
    EXPECT_EQ(raisedCode([&] { files.close(3); }), 75);
    EXPECT_FALSE(files.anyOpen());
    // The last block goes out before the cut, so the five new bytes are there and the old ones
    // from the sixth on remain. The number is freed all the same.
    EXPECT_EQ(readFile(dir / "A.TXT"), "new\r\n" + old.substr(5));
}

TEST_F(FileOps, ARefusedStoreLosesThatBlockOnlyAndTheFileStaysOpen) {
    const std::pair<HostFailure, ErrorCode> cases[] = {
        {HostFailure::DeviceFailure, 57},
        {HostFailure::AccessDenied, 75},
        {HostFailure::Locked, 70},
        {HostFailure::WriteProtected, 70},
    };
    int n = 0;
    for (const auto& [failure, code] : cases) {
        const std::string name = "w" + std::to_string(++n) + ".txt";
        SCOPED_TRACE(name);
        fileSystem.inject(failCall(HostCall::Write, failure, 1, name));
        files.open(3, name, FileMode::Output);
        // 602 bytes need a store of 512 during writeLine, and that first store is refused. The
        // rest of the line does not reach the file either: below, "tail" starts at its first byte.
        // Unlike a full medium, these failures leave the number open for further lines.
        EXPECT_EQ(raisedCode([&] { files.writeLine(3, std::string(600, 'x')); }), code);
        ASSERT_TRUE(files.anyOpen());
        files.writeLine(3, "tail");
        files.close(3);
        EXPECT_EQ(readFile(dir / name), "tail\r\n");
    }
}

// Over a longer file of an earlier run, the file keeps the new bytes the medium took and none
// of the old ones after them.
TEST_F(FileOps, AFullMediumOverALongerFileCutsItToWhatItTook) {
    writeFile(dir / "OLD.TXT", std::string(1000, 'o'));
    fileSystem.inject(partialWrite("OLD.TXT", 100, HostFailure::DiskFull));
    files.open(3, "OLD.TXT", FileMode::Output);
    // The host takes 100 of the 512 bytes. The table then closes the file itself and cuts the
    // 1,000 bytes to 100, so the caller has no close left to make.
    EXPECT_EQ(raisedCode([&] { files.writeLine(3, std::string(600, 'n')); }), 61);
    EXPECT_FALSE(files.anyOpen());
    EXPECT_EQ(readFile(dir / "OLD.TXT"), std::string(100, 'n'));
}

TEST_F(FileOps, AFullMediumClosesTheFileWith61AndKeepsWhatItTook) {
    struct Case {
        const char* what;
        std::size_t lineLength;
        std::size_t accepted;
        HostFailure failure;
        bool raisedByWrite;  // otherwise by the close
    };
    // A store that takes fewer bytes than given counts as a full medium even when the host names
    // no failure. A line of 600 overflows a block and so meets the fault in writeLine; one of 200
    // fits in the block and meets it at the close.
    const Case cases[] = {
        {"short store while writing", 600, 100, HostFailure::None, true},
        {"full while writing", 600, 300, HostFailure::DiskFull, true},
        {"nothing taken while writing", 600, 0, HostFailure::DiskFull, true},
        {"short store at the close", 200, 50, HostFailure::None, false},
        {"nothing taken at the close", 200, 0, HostFailure::DiskFull, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "f" + std::to_string(++n) + ".txt";
        fileSystem.inject(partialWrite(name, c.accepted, c.failure));
        files.open(3, name, FileMode::Output);
        const std::string line(c.lineLength, 'z');
        const ErrorCode byWrite = raisedCode([&] { files.writeLine(3, line); });
        EXPECT_EQ(byWrite, c.raisedByWrite ? 61 : 0);
        if (!c.raisedByWrite) {
            EXPECT_TRUE(files.anyOpen());
            EXPECT_EQ(raisedCode([&] { files.close(3); }), 61);
        }
        EXPECT_FALSE(files.anyOpen());
        EXPECT_EQ(readFile(dir / name), line.substr(0, c.accepted));
        // The number is free again.
        EXPECT_EQ(openCode(3, "again.txt", FileMode::Output), 0);
        files.close(3);
    }
}

// ---- Opening -----------------------------------------------------------------------------

TEST_F(FileOps, ANumberInUseOrOutOfRangeIsRefusedBeforeTheFileIsTouched) {
    writeFile(dir / "IN.TXT", "x\r\n");
    files.open(1, "IN.TXT", FileMode::Input);
    for (FileMode mode : kAllModes) {
        SCOPED_TRACE(modeName(mode));
        EXPECT_EQ(openCode(1, "fresh.txt", mode), 55);
        EXPECT_EQ(openCode(0, "fresh.txt", mode), 52);
        EXPECT_EQ(openCode(256, "fresh.txt", mode), 52);
        EXPECT_EQ(openCode(256, "bad*.txt", mode), 64);  // the name is taken in first
    }
    EXPECT_FALSE(fileExists(dir / "fresh.txt"));
    EXPECT_EQ(files.readLine(1), "x");
    // The last number is one like any other.
    EXPECT_EQ(openCode(255, "IN.TXT", FileMode::Input), 0);
    EXPECT_EQ(files.readLine(255), "x");
}

TEST_F(FileOps, TheSameFileCannotBeOpenedForWritingTwice) {
    std::filesystem::create_directory(dir / "sub");
    const std::string content = "the list\r\n";
    struct Case {
        const char* what;
        std::string secondName;
    };
    const Case cases[] = {
        {"the same name", "list.dat"},
        {"another case", "LIST.DAT"},
        {"a hard link", "hard.dat"},
        {"a symbolic link", "soft.dat"},
        {"through a directory and back", "sub\\..\\List.Dat"},
        {"an absolute name", dir / "list.dat"},
    };
    for (FileMode first : kAllModes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(modeName(first)) + ", " + c.what);
            writeFile(dir / "list.dat", content);
            std::filesystem::remove(dir / "hard.dat");
            std::filesystem::remove(dir / "soft.dat");
            std::filesystem::create_hard_link(dir / "list.dat", dir / "hard.dat");
            // Wine 8 makes no symbolic links (and Windows only with a privilege).
            std::error_code noLink;
            std::filesystem::create_symlink("list.dat", dir / "soft.dat", noLink);
            if (noLink && c.secondName == "soft.dat") continue;
            files.open(1, "list.dat", first);
            EXPECT_EQ(openCode(3, c.secondName, FileMode::Output), 55);
            EXPECT_EQ(readFile(dir / "list.dat"), content);
            // The second opening kept no handle.
            EXPECT_EQ(fileSystem.openHandles(), 1u);
            EXPECT_EQ(openCode(3, "other.dat", FileMode::Output), 0);  // 3 stayed free
            files.closeAll();
        }
    }
}

// A run writes over its data files one after another while the list stays open: the list's
// identity is asked of the host once, not again at every opening.
TEST_F(FileOps, AnOpenFileIsKnownByItsIdentityAskedOnce) {
    writeFile(dir / "DIR.LST", "the list");
    files.open(1, "DIR.LST", FileMode::Random);
    for (int data = 1; data <= 9; ++data) {
        const std::string name = std::to_string(data) + ".dat";
        writeFile(dir / name, "old");
        files.open(2, name, FileMode::Output);
        files.close(2);
    }
    EXPECT_EQ(fileSystem.calls(HostCall::Identity, "DIR.LST"), 1);
    EXPECT_EQ(openCode(2, "dir.lst", FileMode::Output), 55);  // still known as itself
}

TEST_F(FileOps, EveryModeRefusesBadNames) {
    std::filesystem::create_directory(dir / "sub");
    writeFile(dir / "plain.txt", "x");
    const std::string tooLong(300, 'a');
    struct Case {
        std::string name;
        ErrorCode code;
    };
    // 64 is for names refused by their form, 76 for a missing directory on the way, 75 for a name
    // that is itself a directory. Form goes first: the 300 letters before "\\x.dat" name no
    // directory, yet give 64. "/sub/../../x.dat" steps into sub, back to the root and then once
    // more up, above it.
    const Case cases[] = {
        {"", 52},
        {"*.dat", 64},
        {"a?.dat", 64},
        {"sub\\*", 64},
        {"tab\there", 64},
        {"a\"b", 64},
        {"a+b", 64},
        {"a,b", 64},
        {"a;b", 64},
        {"a<b", 64},
        {"a=b", 64},
        {"a>b", 64},
        {"a[b", 64},
        {"a]b", 64},
        {"a|b", 64},
        {"ab:c", 64},
        {"C:b:c", 64},
        {"esc\x1b", 64},
        {"\\..\\x.dat", 64},
        {"C:\\..\\x.dat", 64},
        {"/sub/../../x.dat", 64},
        {tooLong, 64},
        {std::string(300, 'B') + ".DAT", 64},
        {tooLong + "\\x.dat", 64},
        {"nodir\\x.dat", 76},
        {"sub\\nodir\\x.dat", 76},
        {"plain.txt\\x.dat", 76},
        {"sub", 75},
        {"SUB", 75},
        {"sub\\", 75},
        {".", 75},
        {"C:", 75},
    };
    for (FileMode mode : kAllModes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(modeName(mode)) + " \"" + c.name + "\"");
            EXPECT_EQ(openCode(1, c.name, mode), c.code);
            EXPECT_FALSE(files.anyOpen());
            files.closeAll();
        }
    }
    // Nothing was created by the refused openings.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"plain.txt", "sub"}));
}

TEST_F(FileOps, ClimbingAboveTheRootFromTheCurrentDirectoryIs64) {
    std::string up;
    // 64 steps up are enough to pass the root from any directory less deep than that. The
    // temporary directory's own name goes into the file name, so it is unlikely to meet a file
    // already at the root.
    for (int i = 0; i < 64; ++i) up += "..\\";
    const std::string name =
        "quenlo-climb-" + std::filesystem::path(dir.path()).filename().string();
    for (FileMode mode : kAllModes) {
        SCOPED_TRACE(modeName(mode));
        EXPECT_EQ(openCode(1, up + name, mode), 64);
        EXPECT_EQ(openCode(1, "C:" + up + name, mode), 64);
        files.closeAll();
    }
    // remove returns true only if it deleted something, so this line tests that no file appeared
    // and also clears it away if one did.
    EXPECT_FALSE(std::filesystem::remove("/" + name));  // nothing was created at the root
}

TEST_F(FileOps, AMissingFileIs53ForReadingAndCreatedForWriting) {
    EXPECT_EQ(openCode(1, "missing.txt", FileMode::Input), 53);
    EXPECT_EQ(openCode(1, "missing.txt", FileMode::Random), 53);
    EXPECT_FALSE(fileExists(dir / "missing.txt"));
    EXPECT_EQ(openCode(1, "missing.txt", FileMode::Output), 0);
    EXPECT_TRUE(fileExists(dir / "missing.txt"));
}

TEST_F(FileOps, NamesAreFoundWhateverTheirCase) {
    std::filesystem::create_directory(dir / "Pcb");
    writeFile(dir / "Pcb/Dir.Lst", "0123456789");
    files.open(1, "C:PCB\\DIR.LST", FileMode::Random);
    EXPECT_EQ(readAt(1, 1, 4), "0123");
    files.close(1);
    // On POSIX the drive letter names the one file tree; on Windows the directory's name
    // has its own drive.
    const bool hasDrive = dir.path().size() > 1 && dir.path()[1] == ':';
    files.open(1, (hasDrive ? "" : "C:") + dir.path() + "\\pcb\\dir.lst", FileMode::Input);
    EXPECT_EQ(files.readLine(1), "0123456789");
}

TEST_F(FileOps, HostRefusalsOfAnOpeningRaiseTheCodeOfTheirMode) {
    writeFile(dir / "there.txt", "x\r\n");
    struct Case {
        HostFailure failure;
        ErrorCode input, output, random;
    };
    // The faults cover both host calls for opening, so within a row the codes differ only by the
    // mode. NoHandle shows it: 53 for input, 67 for output, 75 for random.
    const Case cases[] = {
        {HostFailure::NoHandle, 53, 67, 75},      {HostFailure::AccessDenied, 75, 75, 75},
        {HostFailure::Locked, 70, 70, 70},        {HostFailure::WriteProtected, 70, 70, 70},
        {HostFailure::DirectoryFull, 67, 67, 67}, {HostFailure::DeviceFailure, 57, 57, 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.failure));
        fileSystem.inject(failEveryCall(HostCall::OpenForReading, c.failure));
        fileSystem.inject(failEveryCall(HostCall::OpenForWriting, c.failure));
        EXPECT_EQ(openCode(1, "there.txt", FileMode::Input), c.input);
        EXPECT_EQ(openCode(1, "there.txt", FileMode::Output), c.output);
        EXPECT_EQ(openCode(1, "there.txt", FileMode::Random), c.random);
        EXPECT_FALSE(files.anyOpen());
        fileSystem.clearFaults();
    }
}

// ---- Closing -----------------------------------------------------------------------------

// A host that fails the close of a file written has confirmed none of its bytes: the file is
// emptied, so that an earlier run's content of the same length cannot look current.
TEST_F(FileOps, AFailedCloseStillClosesFreesTheNumberAndEmptiesAFileWritten) {
    writeFile(dir / "IN.TXT", "x\r\n");
    const std::pair<HostFailure, ErrorCode> cases[] = {
        {HostFailure::AccessDenied, 75},
        {HostFailure::Locked, 70},
        {HostFailure::DeviceFailure, 57},
        {HostFailure::DiskFull, 61},
    };
    int n = 0;
    for (const auto& [failure, code] : cases) {
        SCOPED_TRACE(code);
        const std::string name = "c" + std::to_string(++n) + ".txt";
        writeFile(dir / name, "earlier\r\n");
        fileSystem.inject(failCall(HostCall::Close, failure, 1, name));
        fileSystem.inject(failCall(HostCall::Close, failure, n, "IN.TXT"));
        files.open(3, name, FileMode::Output);
        files.writeLine(3, "stored!");
        EXPECT_EQ(raisedCode([&] { files.close(3); }), code);
        EXPECT_EQ(readFile(dir / name), "");
        files.open(1, "IN.TXT", FileMode::Input);
        EXPECT_EQ(raisedCode([&] { files.close(1); }), code);
        EXPECT_EQ(readFile(dir / "IN.TXT"), "x\r\n");  // a file read is left as it is
        EXPECT_FALSE(files.anyOpen());
        EXPECT_EQ(fileSystem.openHandles(), 0u);
    }
    // Each file written is opened once more to be emptied.
    EXPECT_EQ(fileSystem.calls(HostCall::Close), 3 * n);
}

// A store the host fails takes the old bytes after those stored before it with it: the file
// holds a leading part of its new content. A cut that fails too changes nothing of the code.
TEST_F(FileOps, AFailedStoreCutsTheFileToTheBytesStoredBeforeIt) {
    struct Case {
        const char* what;
        std::size_t lineLength;  // one line, then CR LF
        int failingWrite;        // the store that fails, counted from 1
        bool raisedByWrite;      // otherwise by the close
        bool cutFails;
        std::size_t left;  // the bytes the file holds at the end
    };
    const Case cases[] = {
        {"a small file, refused at its close", 100, 1, false, false, 0},
        {"a large file, refused in its first block", 1000, 1, true, false, 0},
        {"a large file, refused in its second block", 1100, 2, true, false, 512},
        {"a small file whose cut fails too", 100, 1, false, true, 2000},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "s" + std::to_string(++n) + ".txt";
        writeFile(dir / name, std::string(2000, 'o'));
        fileSystem.inject(
            failCall(HostCall::Write, HostFailure::DeviceFailure, c.failingWrite, name));
        if (c.cutFails) {
            fileSystem.inject(failEveryCall(HostCall::Truncate, HostFailure::AccessDenied));
        }
        files.open(3, name, FileMode::Output);
        const std::string line(c.lineLength, 'n');
        const ErrorCode byWrite = raisedCode([&] { files.writeLine(3, line); });
        const ErrorCode byClose = raisedCode([&] { files.close(3); });
        EXPECT_EQ(byWrite, c.raisedByWrite ? 57 : 0);
        EXPECT_EQ(byClose, c.raisedByWrite ? 0 : 57);
        EXPECT_FALSE(files.anyOpen());
        const std::string left = readFile(dir / name);
        EXPECT_EQ(left.size(), c.left);
        if (!c.cutFails) {
            EXPECT_EQ(left, line.substr(0, c.left));
        }
        fileSystem.clearFaults();
    }
}

TEST_F(FileOps, ClosingWhatIsNotOpenDoesNothing) {
    // Closing takes a number not open or out of range without a failure, unlike reading and
    // writing, where both raise 52.
    files.close(1);
    files.close(0);
    files.close(999);
    files.closeAll();
    EXPECT_EQ(fileSystem.calls(HostCall::Close), 0);
}

TEST_F(FileOps, CloseAllClosesEveryFileStoringItsBlock) {
    writeFile(dir / "IN.TXT", "x\r\n");
    files.open(1, "IN.TXT", FileMode::Input);
    files.open(3, "a.txt", FileMode::Output);
    files.writeLine(3, "first");
    files.open(200, "b.txt", FileMode::Output);
    // 702 bytes: 512 are stored at once and 190 are left for closeAll, while the seven bytes of
    // a.txt are all still in memory.
    files.writeLine(200, std::string(700, 'b'));
    files.closeAll();
    EXPECT_FALSE(files.anyOpen());
    EXPECT_EQ(readFile(dir / "a.txt"), "first\r\n");
    EXPECT_EQ(readFile(dir / "b.txt"), std::string(700, 'b') + "\r\n");
}

TEST_F(FileOps, CloseAllStopsAtAFailureAndGoesOnWhenCalledAgain) {
    writeFile(dir / "IN.TXT", "x\r\n");
    // No name is given, so the first close of any file fails. The test relies on closeAll reaching
    // number 1 before number 3: out.txt is still empty after the failure, its line waiting in the
    // block. The failed number is freed, so the second closeAll has only number 3 left and stores
    // that line.
    fileSystem.inject(failCall(HostCall::Close, HostFailure::AccessDenied, 1));
    files.open(1, "IN.TXT", FileMode::Input);
    files.open(3, "out.txt", FileMode::Output);
    files.writeLine(3, "kept");
    EXPECT_EQ(raisedCode([&] { files.closeAll(); }), 75);
    EXPECT_TRUE(files.anyOpen());
    EXPECT_EQ(readFile(dir / "out.txt"), "");
    files.closeAll();
    EXPECT_FALSE(files.anyOpen());
    EXPECT_EQ(readFile(dir / "out.txt"), "kept\r\n");
}

}  // namespace
}  // namespace quenlo::test
