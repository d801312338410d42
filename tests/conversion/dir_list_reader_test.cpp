// SPDX-License-Identifier: MIT
#include "conversion/dir_list_reader.h"

#include <gtest/gtest.h>

#include "host/native_host.h"
#include "support/test_support.h"

namespace quenlo {
namespace {

using test::record;
using test::TempDir;
using test::writeFile;

// Checks how a directory list reader cuts a file into fields and when it reports the end, then how
// a path is judged as a list ending. The reader tests write a small file to a temporary directory
// and let passes() replay the reading loop, storing one Pass per turn. The last test hands paths
// straight to endOfListRule, including the 30 zero bytes that a read past the end yields.
struct Pass {
    bool endBefore;
    std::string directoryPath, diskPath, description;
    bool complete;
};

// Reads the file the way the driver does: end test, then the three fields in order.
std::vector<Pass> passes(const std::string& path, int count) {
    const std::unique_ptr<FileSystem> fileSystem = makeNativeFileSystem();
    FileTable files(*fileSystem);
    DirListReader reader(files, 1);
    reader.open(path);
    std::vector<Pass> seen;
    // Runs the full count even when atEnd() turns true, so that a test can look at passes beyond
    // the last record.
    for (int i = 0; i < count; ++i) {
        Pass pass;
        pass.endBefore = reader.atEnd();
        pass.directoryPath = reader.readDirectoryPath();
        // Asked once only the path has been fetched, yet it covers all 95 field bytes: a record
        // cut to 31 bytes has its whole path and is still incomplete.
        pass.complete = reader.recordComplete();
        pass.diskPath = reader.diskPath();
        pass.description = reader.description();
        seen.push_back(pass);
    }
    return seen;
}

TEST(DirListReader, ReadsEachRecordAtItsPositionAndSkipsByte96) {
    TempDir dir;
    // The differing last bytes would show up at the front of the next path if byte 96 were taken
    // for data.
    writeFile(dir / "DIR.LST", record("  DIR1", "DISK1  ", " one ", 'X') +
                                   record("DIR2", "DISK2", "two", '\x00') +
                                   record("DIR3", "DISK3", "three", '!'));
    const auto seen = passes(dir / "DIR.LST", 4);
    EXPECT_EQ(seen[0].directoryPath, "DIR1");
    EXPECT_EQ(seen[0].diskPath, "DISK1");
    EXPECT_EQ(seen[0].description, "one");
    EXPECT_EQ(seen[1].directoryPath, "DIR2");
    EXPECT_EQ(seen[2].diskPath, "DISK3");
    EXPECT_EQ(seen[2].description, "three");
    EXPECT_TRUE(seen[2].complete);
    // A file of whole records is not at its end after the last one: one more pass reads
    // zero bytes past the end.
    EXPECT_FALSE(seen[2].endBefore);
    EXPECT_FALSE(seen[3].endBefore);
    EXPECT_FALSE(seen[3].complete);
    EXPECT_EQ(seen[3].directoryPath, std::string(30, '\0'));
}

TEST(DirListReader, ARecordIsCompleteWhenItsNinetyFiveFieldBytesAreThere) {
    const std::string second = record(std::string(30, 'p'), "0123456789", "desc", '!');
    // The lengths straddle the end of the path (30) and of the fields (95). At 95 only byte 96 is
    // missing, which leaves the record complete.
    for (const std::size_t length : {1, 29, 30, 31, 60, 94, 95, 96}) {
        SCOPED_TRACE(length);
        TempDir dir;
        writeFile(dir / "DIR.LST", record("DIR1", "DISK1", "one") + second.substr(0, length));
        const auto seen = passes(dir / "DIR.LST", 3);
        EXPECT_TRUE(seen[0].complete);
        EXPECT_EQ(seen[1].complete, length >= 95);
        // The end test after it: true when the record came up short.
        EXPECT_EQ(seen[2].endBefore, length < 95);
        // The path of a record cut short is read with its missing bytes as byte 0.
        std::string path = second.substr(0, std::min<std::size_t>(length, 30));
        // Length 29 gives 29 letters and one zero byte; from 30 on this changes nothing.
        path.resize(30, '\0');
        EXPECT_EQ(seen[1].directoryPath, path);
        EXPECT_FALSE(seen[1].endBefore);
    }
}

TEST(DirListReader, TrimsOnlyBlanks) {
    TempDir dir;
    writeFile(dir / "DIR.LST",
              record(" \tA B\t ", std::string("x\0y", 3), std::string("  z\0  ", 6)));
    const auto seen = passes(dir / "DIR.LST", 1);
    EXPECT_EQ(seen[0].directoryPath, "\tA B\t");
    EXPECT_EQ(seen[0].diskPath, std::string("x\0y", 3));
    // The outer blanks go, but the zero byte stops the trimming and stays.
    EXPECT_EQ(seen[0].description, std::string("z\0", 2));
}

TEST(DirListReader, EmptyFileIsNotAtEndUntilTheFirstRead) {
    TempDir dir;
    writeFile(dir / "DIR.LST", "");
    const auto seen = passes(dir / "DIR.LST", 2);
    // The end shows only after a read has come up short, so even an empty file gets one pass.
    EXPECT_FALSE(seen[0].endBefore);
    EXPECT_EQ(seen[0].directoryPath, std::string(30, '\0'));
    EXPECT_TRUE(seen[1].endBefore);
}

TEST(EndOfListRule, ZeroEndsTheListEmptyIsABlankPathAndARecordCutShortEndsOrFails) {
    struct Case {
        std::string path;
        ListRule complete, cutShort;
    };
    // With a complete record only a leading zero byte ends the list: "a\0" continues. A leading 1A
    // byte ends it only when the record is cut short.
    const Case cases[] = {
        {std::string("\0abc", 4), ListRule::EndOfList, ListRule::EndOfList},
        {std::string(30, '\0'), ListRule::EndOfList, ListRule::EndOfList},
        {"", ListRule::BlankPath, ListRule::BlankPath},
        {"\x1a", ListRule::Continue, ListRule::EndOfList},
        {std::string("\x1a\0", 2), ListRule::Continue, ListRule::EndOfList},
        {std::string("a\0", 2), ListRule::Continue, ListRule::CutShort},
        {"C:\\PCB", ListRule::Continue, ListRule::CutShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.path));
        EXPECT_EQ(endOfListRule(c.path, true), c.complete);
        EXPECT_EQ(endOfListRule(c.path, false), c.cutShort);
    }
}

}  // namespace
}  // namespace quenlo
