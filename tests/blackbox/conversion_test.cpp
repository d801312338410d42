// SPDX-License-Identifier: MIT
// Runs of the built program over DIR.LST files of every shape: the data files it writes,
// byte for byte, the screen it ends with, and its exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/expected_screen.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

using namespace std::string_literals;

const std::vector<std::string> kConfig{
    "DIR.LST",   "Line two", "Line three", "Line four, never written",
    "Line five", "Line six", "Line seven"};

// The members stand in the order in which a record holds them, which is not the order of the data
// file, where the description comes before the disk path. The cases below fill this struct by
// position, so reordering the members would silently swap values of the same type.
struct Fields {
    std::string directoryPath;
    std::string diskPath;
    std::string description;
};

// The nine lines of data file `number` for a record with these trimmed fields.
std::string expectedDataFile(const Fields& f, int number) {
    return dataFile({f.directoryPath, f.description, kConfig[1], kConfig[2],
                     std::to_string(number) + ".htm", "file:///" + f.diskPath, kConfig[4],
                     kConfig[5], kConfig[6]});
}

// The constants of this file are built in the order in which they stand. `kThreeRecords` copies
// the fields of these three, so it has to stay below them.
const Fields kFirst{"C:\\PCB\\MAIN", "D:\\FILES\\MAIN", "Main file area"};
// Longer in every field than kThird, so a value shown after it must cover all of it.
const Fields kSecond{"C:\\PCB\\UPLOADS\\NEW\\INCOMING", "E:\\A\\VERY\\LONG\\DISK\\PATH\\XY",
                     "A much longer description, 35 bytes"};
// The empty disk path makes the third record one whose second field holds nothing but padding. It
// is still converted: a blank field ends the run with code 5 only when it is the directory path.
const Fields kThird{"C:\\PCB\\GAMES", "", "Games"};

// The record's 96th byte is never read: give each one a different, disturbing value.
const std::string kThreeRecords =
    record(kFirst.directoryPath, kFirst.diskPath, kFirst.description, '\0') +
    record(kSecond.directoryPath, kSecond.diskPath, kSecond.description, 'Z') +
    record(kThird.directoryPath, kThird.diskPath, kThird.description, '\x1a');

// Builds the screen as it stands after the last record shown, since each record's values replace
// those of the one before. Without a record the panel holds just the list's name, and `number` is
// not used; callers then pass 0.
ExpectedScreen panelShowing(const std::optional<Fields>& shown, int number) {
    ExpectedScreen screen;
    screen.panel(kConfig[0]);
    if (shown) screen.record(shown->directoryPath, shown->diskPath, shown->description, number);
    return screen;
}

class BlackboxConversion : public ConversionTest {
  protected:
    void SetUp() override { board_.configure(kConfig); }

    // Writes DIR.LST anew on each call, so one test can convert several lists in turn. Tests that
    // prepare the list themselves, or that run again on the same one, call `board_.convert()`
    // directly.
    RunResult convert(const std::string& dirList) {
        board_.writeList(dirList);
        return board_.convert();
    }
};

// Checks the three results of a plain run together: the data files with nothing beside them, the
// untouched list, and the last record left on the screen.
TEST_F(BlackboxConversion, WholeRecordsGiveOneDataFileEachAndEndQuietly) {
    const RunResult run = convert(kThreeRecords);

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile(kFirst, 1));
    EXPECT_EQ(readFile(board_ / "2.dat"), expectedDataFile(kSecond, 2));
    EXPECT_EQ(readFile(board_ / "3.dat"), expectedDataFile(kThird, 3));
    EXPECT_EQ(entries(board_.path()),
              (std::vector<std::string>{"1.dat", "2.dat", "3.dat", "DIR.LST", "q.cfg"}));
    EXPECT_EQ(readFile(board_ / "DIR.LST"), kThreeRecords);
    // No beep and no box: the extra pass past the last record shows nothing.
    EXPECT_TRUE(showsScreen(run, panelShowing(kThird, 3)));
    // These rows are spelled out in full, independently of `ExpectedScreen`. A value starts in
    // column 35 and is padded to 45, which puts the border in column 80: the 12 characters of
    // `C:\PCB\GAMES` and 33 blanks fill columns 35 to 79.
    const std::vector<std::string> rows = run.rows();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[5],
              "│ Directory path                : C:\\PCB\\GAMES" + std::string(33, ' ') + "│");
    // The disk path is empty here, while the second record's was long. The 46 blanks are the one
    // after the colon and the 45 of the value, so anything left of the longer path would show up.
    EXPECT_EQ(rows[6], "│ Disk path                     :" + std::string(46, ' ') + "│");
    EXPECT_EQ(rows[8], "│ Output file                   : 3.dat" + std::string(40, ' ') + "│");
    // Screen rows 12 to 25 have to be empty. An error box would put text there.
    for (std::size_t r = 11; r < 25; ++r) EXPECT_EQ(rows[r], "") << "row " << r + 1;
}

// Twelve records take the number past one digit, so the names `10.dat` and `10.htm` are covered
// too: the number is plain decimal, without padding.
TEST_F(BlackboxConversion, RecordNumbersNameTheFilesAndPages) {
    std::string dirList;
    for (int n = 1; n <= 12; ++n) {
        const std::string digits = std::to_string(n);
        dirList += record("C:\\AREA" + digits, "D:\\AREA" + digits, "Area " + digits);
    }
    const RunResult run = convert(dirList);

    EXPECT_EQ(run.status, 0);
    for (int n = 1; n <= 12; ++n) {
        const std::string digits = std::to_string(n);
        EXPECT_EQ(readFile(board_ / (digits + ".dat")),
                  expectedDataFile({"C:\\AREA" + digits, "D:\\AREA" + digits, "Area " + digits}, n))
            << n;
    }
    // The file ends exactly after record 12. The pass that finds nothing more to read must not
    // create a file for the number it had reached.
    EXPECT_FALSE(fileExists(board_ / "13.dat"));
    EXPECT_TRUE(showsScreen(run, panelShowing(Fields{"C:\\AREA12", "D:\\AREA12", "Area 12"}, 12)));
}

// The panel with the list's name is expected although there is no record: it is drawn before the
// first record is read. An empty list is a normal end with status 0, not code 62.
TEST_F(BlackboxConversion, EmptyListWritesNothingAndEndsNormally) {
    const RunResult run = convert("");

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(entries(board_.path()), (std::vector<std::string>{"DIR.LST", "q.cfg"}));
    EXPECT_TRUE(showsScreen(run, panelShowing(std::nullopt, 0)));
}

TEST_F(BlackboxConversion, ReadOnlyListIsReadAndLeftAlone) {
    const std::string dirList = record(kFirst.directoryPath, kFirst.diskPath, kFirst.description);
    board_.writeList(dirList);
    ASSERT_EQ(::chmod((board_ / "DIR.LST").c_str(), 0444), 0);
    // The helper `convert()` would write the list again after its mode was changed, so the program
    // is run directly. For a process running as root the mode does not prevent writing, hence the
    // check below that the bytes are unchanged.
    const RunResult run = board_.convert();

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile(kFirst, 1));
    EXPECT_EQ(readFile(board_ / "DIR.LST"), dirList);
    EXPECT_TRUE(showsScreen(run, panelShowing(kFirst, 1)));
}

// A list of more than 4 GiB, which a 32-bit system (armhf) opens only with 64-bit file offsets:
// two records, then zeros (a sparse file), which end the list quietly after them.
TEST_F(BlackboxConversion, AListOfMoreThan4GiBIsConvertedAsAnyOther) {
    // 2 to the power of 32, plus 100. Cut to 32 bits, this length would be 100, enough for one
    // whole record and 4 bytes more, while two data files are expected.
    constexpr std::uintmax_t kLength = 4294967296ULL + 100;
    if (!mayWriteFileOf(kLength)) {
        GTEST_SKIP() << "RLIMIT_FSIZE keeps this process from making a file of 4 GiB";
    }
    const std::string records = kThreeRecords.substr(0, 2 * 96);
    board_.writeList(records);
    // Growing a file this way fills the new part with zeros. The third record starts at byte 192,
    // so its directory path begins with byte 0, which ends the list with status 0 as in
    // `BlackboxEndMark`.
    std::filesystem::resize_file(board_ / "DIR.LST", kLength);
    const RunResult run = runQuenlo({"q.cfg"}, board_.path());

    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile(kFirst, 1));
    EXPECT_EQ(readFile(board_ / "2.dat"), expectedDataFile(kSecond, 2));
    EXPECT_EQ(entries(board_.path()),
              (std::vector<std::string>{"1.dat", "2.dat", "DIR.LST", "q.cfg"}));
    EXPECT_EQ(std::filesystem::file_size(board_ / "DIR.LST"), kLength);
    EXPECT_TRUE(showsScreen(run, panelShowing(kSecond, 2)));
}

// A list of two whole records followed by a tail of fewer than 96 bytes.
struct PartialCase {
    const char* name;
    std::string tail;
    int status;                   // 62, 5 after a beep, or 0
    // Set just for the tails of 95 bytes that end with status 0. Without a value the test demands
    // that 3.dat does not exist, so a case that expects a third file has to fill this in.
    std::optional<Fields> third;  // the fields of 3.dat, when one is written
};

// googletest finds this function by the type of its argument, so it has to stay in the type's own
// namespace. Without it, a failing test would print the raw bytes of the struct instead of the
// case's name.
void PrintTo(const PartialCase& c, std::ostream* os) {
    *os << c.name;
}

class BlackboxPartialRecord : public BlackboxConversion,
                              public ::testing::WithParamInterface<PartialCase> {};

TEST_P(BlackboxPartialRecord, OnlyACompleteRecordIsConverted) {
    const PartialCase& c = GetParam();
    const std::string whole = kThreeRecords.substr(0, 192);
    const RunResult run = convert(whole + c.tail);

    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile(kFirst, 1));
    EXPECT_EQ(readFile(board_ / "2.dat"), expectedDataFile(kSecond, 2));
    if (c.third) {
        EXPECT_EQ(readFile(board_ / "3.dat"), expectedDataFile(*c.third, 3));
    } else {
        EXPECT_FALSE(fileExists(board_ / "3.dat"));
    }
    EXPECT_FALSE(fileExists(board_ / "4.dat"));

    // Nothing of a record that is not converted is shown.
    ExpectedScreen screen = c.third ? panelShowing(c.third, 3) : panelShowing(kSecond, 2);
    // The box is drawn over the panel, which still shows the last converted record. For a failing
    // tail that is record 2.
    if (c.status != 0) screen.errorBox(c.status);
    // The last argument is the number of beeps expected: one for code 5, the blank directory path,
    // and none for code 62 or a quiet end.
    EXPECT_TRUE(showsScreen(run, screen, c.status == 5 ? 1 : 0));
}

// Cuts a whole record down to a tail: `cut(kLastRecord, 95)` drops just the unread 96th byte, and
// 94 also takes the last byte of the description. A length beyond the end gives the whole string.
std::string cut(const std::string& bytes, std::size_t length) {
    return bytes.substr(0, length);
}

const Fields kLast{"C:\\PCB\\LAST", "D:\\LAST", "Last area"};
const std::string kLastRecord = record(kLast.directoryPath, kLast.diskPath, kLast.description);

// A record is 30 bytes of directory path, 30 of disk path, 35 of description and one unread byte.
// Below 95 bytes the trimmed directory path decides: starting with byte 0 or 0x1A it ends the list
// quietly, blank it gives code 5, and otherwise the result is 62. Bytes missing from the path
// count as byte 0, so 29 blanks end quietly while 30 give 5. From 95 bytes on the record is
// complete: 0x1A is then ordinary text, but a blank path is still code 5.
INSTANTIATE_TEST_SUITE_P(
    Tails, BlackboxPartialRecord,
    ::testing::Values(
        // One byte past the last whole record.
        PartialCase{"OneByte", "C", 62, std::nullopt},
        PartialCase{"OneByteZero", "\0"s, 0, std::nullopt},
        PartialCase{"OneEndOfFileByte", "\x1a", 0, std::nullopt},
        // A blank and a missing byte trim to a text that starts with byte 0: the end.
        PartialCase{"OneBlank", " ", 0, std::nullopt},
        PartialCase{"BlanksThenMissingByte", std::string(29, ' '), 0, std::nullopt},
        // Thirty bytes: the whole directory path, nothing after it.
        PartialCase{"ThirtyBytes", cut(kLastRecord, 30), 62, std::nullopt},
        PartialCase{"ThirtyBytesByteZero", "\0C:\\PCB\\HIDDEN"s + std::string(16, ' '), 0,
                    std::nullopt},
        PartialCase{"ThirtyBytesEndMark", paddedTo("\x1a", 30), 0, std::nullopt},
        PartialCase{"ThirtyBytesBlanksThenEndMark", paddedTo("   \x1a\x1a", 30), 0, std::nullopt},
        PartialCase{"ThirtyBlanks", std::string(30, ' '), 5, std::nullopt},
        PartialCase{"CutInsideDiskPath", paddedTo("C:\\PCB\\CUT", 30) + "D:\\CUT    ", 62,
                    std::nullopt},
        PartialCase{"CutInsideDescription",
                    paddedTo("  C:\\PCB\\CUT", 30) + paddedTo("D:\\CUT", 30) + "Cut here  ", 62,
                    std::nullopt},
        PartialCase{"BlankPathAndDiskPath", std::string(30, ' ') + paddedTo("D:\\X", 30) + "Y", 5,
                    std::nullopt},
        // Ninety-four bytes: all but the description's last byte.
        PartialCase{"NinetyFourBytes", cut(kLastRecord, 94), 62, std::nullopt},
        PartialCase{"NinetyFourBytesLeadingBlanks", cut(record("  C:\\PCB\\X", "D:\\X", "X"), 94),
                    62, std::nullopt},
        PartialCase{"NinetyFourBytesEndMark",
                    cut(record("\x1a"
                               "C:\\PCB\\X",
                               "D:\\X", "X"),
                        94),
                    0, std::nullopt},
        PartialCase{"NinetyFourBytesBlanksThenEndMark",
                    cut(record("    \x1a"
                               "C:\\PCB",
                               "D:\\X", "X"),
                        94),
                    0, std::nullopt},
        PartialCase{"NinetyFourBytesByteZero", cut(record("  \0C:\\PCB"s, "D:\\X", "X"), 94), 0,
                    std::nullopt},
        PartialCase{"NinetyFourBytesBlankPath", cut(record("", "D:\\X", "Almost whole"), 94), 5,
                    std::nullopt},
        // Ninety-five bytes: a complete record, its 96th byte is never read.
        PartialCase{"NinetyFiveBytes", cut(kLastRecord, 95), 0, kLast},
        PartialCase{"NinetyFiveBytesEndMarkIsText",
                    cut(record("\x1a"
                               "C:\\X",
                               "D:\\X", "X"),
                        95),
                    0,
                    Fields{"\x1a"
                           "C:\\X",
                           "D:\\X", "X"}},
        PartialCase{"NinetyFiveBytesBlankPath", cut(record("", "D:\\X", "Whole"), 95), 5,
                    std::nullopt}),
    [](const ::testing::TestParamInfo<PartialCase>& info) { return info.param.name; });

TEST_F(BlackboxConversion, AListOfOneByteEndsQuietlyOrFailsWithoutADataFile) {
    // The `s` suffix matters for byte 0: as a plain literal it would convert to an empty string,
    // and the case would repeat the empty list. The statuses match those of the one-byte tails
    // above, so they do not depend on a record having come before.
    const std::pair<std::string, int> cases[] = {{"A", 62}, {"\x1a", 0}, {"\0"s, 0}, {" ", 0}};
    for (const auto& [list, status] : cases) {
        SCOPED_TRACE(::testing::PrintToString(list));
        // The loop keeps using one board. That works because no case leaves a data file behind,
        // and `convert` replaces the list each time.
        const RunResult run = convert(list);
        EXPECT_EQ(run.status, status);
        EXPECT_EQ(entries(board_.path()), (std::vector<std::string>{"DIR.LST", "q.cfg"}));
        ExpectedScreen screen = panelShowing(std::nullopt, 0);
        if (status != 0) screen.errorBox(status);
        EXPECT_TRUE(showsScreen(run, screen));
    }
}

struct EndMarkCase {
    const char* name;
    std::string directoryField;
};

void PrintTo(const EndMarkCase& c, std::ostream* os) {
    *os << c.name;
}

class BlackboxEndMark : public BlackboxConversion,
                        public ::testing::WithParamInterface<EndMarkCase> {};

// A good record follows the marked one, which tells ending the list apart from skipping a record:
// neither 2.dat nor 3.dat may appear. The marked record is complete, so its other fields are
// readable, yet nothing of them reaches the screen.
TEST_P(BlackboxEndMark, RecordWhosePathStartsWithByteZeroEndsTheList) {
    const std::string dirList = record(kFirst.directoryPath, kFirst.diskPath, kFirst.description) +
                                record(GetParam().directoryField, "D:\\NEVER", "Never converted") +
                                record(kThird.directoryPath, kThird.diskPath, kThird.description);
    const RunResult run = convert(dirList);

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile(kFirst, 1));
    EXPECT_EQ(entries(board_.path()), (std::vector<std::string>{"1.dat", "DIR.LST", "q.cfg"}));
    EXPECT_TRUE(showsScreen(run, panelShowing(kFirst, 1)));
}

// In the second case the byte 0 comes after three blanks. It still ends the list, because the path
// is trimmed before its first byte is looked at.
INSTANTIATE_TEST_SUITE_P(Paths, BlackboxEndMark,
                         ::testing::Values(EndMarkCase{"ByteZeroFirst", "\0C:\\HIDDEN"s},
                                           EndMarkCase{"BlanksThenByteZero", "   \0C:\\HIDDEN"s}),
                         [](const ::testing::TestParamInfo<EndMarkCase>& info) {
                             // googletest builds the test's name from this text, so names have to
                             // be unique within a suite and free of blanks and punctuation.
                             return info.param.name;
                         });

struct FieldCase {
    const char* name;
    Fields raw;      // as the record holds them, padded with blanks
    Fields trimmed;  // as the data file and the screen get them
};

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.name;
}

class BlackboxFieldBytes : public BlackboxConversion,
                           public ::testing::WithParamInterface<FieldCase> {};

// The same trimmed values are expected in the data file and on the screen, so a byte that is lost
// or changed on just one of the two ways is noticed.
TEST_P(BlackboxFieldBytes, OnlyBlanksAtTheEndsAreRemoved) {
    const FieldCase& c = GetParam();
    const RunResult run = convert(record(c.raw.directoryPath, c.raw.diskPath, c.raw.description));

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile(c.trimmed, 1));
    EXPECT_TRUE(showsScreen(run, panelShowing(c.trimmed, 1)));
}

// Trimming stops at the first byte that is not a blank, from either end. In `Nul\0inside  \0` the
// padding after the last byte 0 goes, but the two blanks before it stay. The full-width fields
// have 30, 30 and 35 bytes with no padding between them, so a boundary off by one would move a
// byte into the neighbouring field. Literals are split after `\xff` because a following `D` would
// be read as part of the hexadecimal escape.
INSTANTIATE_TEST_SUITE_P(
    Contents, BlackboxFieldBytes,
    ::testing::Values(
        FieldCase{"BlanksAroundTrimmed",
                  {"  C:\\PCB\\TRIM", "   D:\\TRIM DIR ", " Two  inner  blanks "},
                  {"C:\\PCB\\TRIM", "D:\\TRIM DIR", "Two  inner  blanks"}},
        FieldCase{"ByteZeroInsideKept",
                  {" C:\\A\0B"s, "D:\\\0"s, "Nul\0inside  \0"s},
                  {"C:\\A\0B"s, "D:\\\0"s, "Nul\0inside  \0"s}},
        // 255 is the no-break space, not a blank.
        FieldCase{"HighCodePageBytesKept",
                  {"C:\\CAF\x82",
                   "\xff"
                   "D:\\\x9c\xe1",
                   "\xb0\xb1\xb2 \xc9\xcd\xbb \xff"},
                  {"C:\\CAF\x82",
                   "\xff"
                   "D:\\\x9c\xe1",
                   "\xb0\xb1\xb2 \xc9\xcd\xbb \xff"}},
        // Every byte of every field, up to the last of each.
        FieldCase{"FieldsFillTheirWidth",
                  {"C:\\PCB\\AREAS\\NUMBER\\0123456789", "D:\\FILES\\AREAS\\NUMBER\\01234567",
                   "Thirty-five bytes of description..."},
                  {"C:\\PCB\\AREAS\\NUMBER\\0123456789", "D:\\FILES\\AREAS\\NUMBER\\01234567",
                   "Thirty-five bytes of description..."}}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return info.param.name; });

// The data file must hold the tab itself; just the screen expands it.
TEST_F(BlackboxConversion, TabInsideFieldIsKeptInTheFileAndExpandedOnScreen) {
    const RunResult run = convert(record("\tC:\\TAB", "D:\\TAB\t", "Col\there"));

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(board_ / "1.dat"),
              expectedDataFile({"\tC:\\TAB", "D:\\TAB\t", "Col\there"}, 1));

    // On screen a tab writes blanks up to the next column 8k+1, at least one. The padding to
    // 45 counts it as one character, so each value runs past column 80 and its last blanks
    // land at the start of the next row, over the border and the label.
    ExpectedScreen screen;
    screen.panel(kConfig[0]);
    // The tab in column 35 fills 6 columns, so the text starts in column 41. The value has 7
    // characters and gets 38 blanks of padding, which makes 6 + 6 + 38 = 50 columns, from 35 to
    // 84. Columns 35 to 80 are this call's 46 characters, border included, and the other 4 are the
    // blanks at the start of row 7.
    screen.write(6, 35, paddedTo("      C:\\TAB", 46));  // tab on 35-40
    screen.write(7, 1, "    ");
    // Here the tab stands in column 41, already a tab stop, and so moves on to column 49, 8
    // columns further. With 6 characters before it and 38 blanks after it, the value takes 52
    // columns and 6 of them land on row 8.
    screen.write(7, 35, paddedTo("D:\\TAB", 46));  // tab on 41-48
    screen.write(8, 1, "      ");
    // The tab fills 3 columns, one character of the padding's count, so the value is 2 columns
    // longer than 45 and ends in column 81. That leaves a single blank for row 9.
    screen.write(8, 35, paddedTo("Col   here", 46));  // tab on 38-40
    screen.write(9, 1, " ");
    screen.write(9, 34, " 1.dat");
    EXPECT_TRUE(showsScreen(run, screen));
}

TEST_F(BlackboxConversion, OldDataFilesAreReplacedInFullOrLeftAlone) {
    // Much longer than the new data file, so any rest of the old contents would follow the new
    // lines and fail the comparison.
    writeFile(board_ / "1.dat", std::string(2000, 'x'));
    // A number beyond the two records of this run. The program does not clear away data files of
    // earlier runs, so this one has to survive unchanged.
    writeFile(board_ / "5.dat", "older run\r\n");
    const RunResult run = convert(kThreeRecords.substr(0, 192));

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile(kFirst, 1));
    EXPECT_EQ(readFile(board_ / "2.dat"), expectedDataFile(kSecond, 2));
    EXPECT_EQ(readFile(board_ / "5.dat"), "older run\r\n");
    EXPECT_FALSE(fileExists(board_ / "3.dat"));
}

// The lookup ignores case and writes into the file it finds, which keeps its old name: the
// directory then holds 1.DAT and no second file 1.dat. An exact match takes precedence over one
// that differs in case.
TEST_F(BlackboxConversion, OldDataFileNamedInAnotherCaseIsTheOneReplaced) {
    writeFile(board_ / "1.DAT", std::string(700, 'x'));
    const RunResult run =
        convert(record(kFirst.directoryPath, kFirst.diskPath, kFirst.description));

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(board_ / "1.DAT"), expectedDataFile(kFirst, 1));
    EXPECT_EQ(entries(board_.path()), (std::vector<std::string>{"1.DAT", "DIR.LST", "q.cfg"}));

    // With the exact name present too, that one is replaced and the other left alone.
    writeFile(board_ / "1.DAT", "other case\r\n");
    writeFile(board_ / "1.dat", std::string(700, 'y'));
    // Uses the list and configuration still on the board from the first run.
    const RunResult again = board_.convert();
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile(kFirst, 1));
    EXPECT_EQ(readFile(board_ / "1.DAT"), "other case\r\n");
}

TEST_F(BlackboxConversion, DataFileThatIsTheListItselfIsRefused) {
    // Line 1 names 1.dat as the list; writing data file 1 would overwrite it: code 55.
    std::vector<std::string> lines = kConfig;
    lines[0] = "1.dat";
    board_.configure(lines);
    const std::string dirList = record(kFirst.directoryPath, kFirst.diskPath, kFirst.description);
    // The list is written under its own name here, since `convert()` would create a DIR.LST that
    // the configuration does not name and that the check of the directory's entries would reject.
    writeFile(board_ / "1.dat", dirList);
    const RunResult run = board_.convert();

    EXPECT_EQ(run.status, 55);
    EXPECT_EQ(readFile(board_ / "1.dat"), dirList);
    EXPECT_EQ(entries(board_.path()), (std::vector<std::string>{"1.dat", "q.cfg"}));
    ExpectedScreen screen;
    screen.panel("1.dat");
    // The record is expected on the screen although its data file is refused, because a pass shows
    // its values before it opens the file.
    screen.record(kFirst.directoryPath, kFirst.diskPath, kFirst.description, 1);
    screen.errorBox(55);
    EXPECT_TRUE(showsScreen(run, screen));
}

// The directory takes the name of the second data file, so the first pass succeeds and the second
// one fails. The run stops there: the third record is never converted, and the directory stays
// empty.
TEST_F(BlackboxConversion, DataFileBlockedByADirectoryFailsInItsPass) {
    std::filesystem::create_directory(board_ / "2.dat");
    const RunResult run = convert(kThreeRecords);

    EXPECT_EQ(run.status, 75);
    EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile(kFirst, 1));
    EXPECT_TRUE(std::filesystem::is_empty(board_ / "2.dat"));
    EXPECT_FALSE(fileExists(board_ / "3.dat"));
    // The failing pass has shown its record before the file was to be created.
    ExpectedScreen screen = panelShowing(kSecond, 2);
    screen.errorBox(75);
    EXPECT_TRUE(showsScreen(run, screen));
}

struct OpenFailure {
    const char* name;
    std::string line1;
    int code;
};

void PrintTo(const OpenFailure& c, std::ostream* os) {
    *os << c.name;
}

class BlackboxListOpenFailure : public BlackboxConversion,
                                public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(BlackboxListOpenFailure, EndsWithTheCodeAndCreatesNothing) {
    std::vector<std::string> lines = kConfig;
    lines[0] = GetParam().line1;
    board_.configure(lines);
    const RunResult run = board_.convert();

    EXPECT_EQ(run.status, GetParam().code);
    EXPECT_EQ(entries(board_.path()), (std::vector<std::string>{"q.cfg"}));
    ExpectedScreen screen;
    screen.panel(GetParam().line1);
    screen.errorBox(GetParam().code);
    EXPECT_TRUE(showsScreen(run, screen));
}

// The wild card gives 64 and not 53 although no list exists, so the name itself is judged before a
// missing file is reported. A missing directory on the way gives 76, a missing file in an existing
// one 53. The name `.` is the directory of the run, which exists but cannot be read as a list.
INSTANTIATE_TEST_SUITE_P(Names, BlackboxListOpenFailure,
                         ::testing::Values(OpenFailure{"MissingFile", "DIR.LST", 53},
                                           OpenFailure{"MissingDirectory", "NOWHERE\\DIR.LST", 76},
                                           OpenFailure{"EmptyName", "", 52},
                                           OpenFailure{"WildCard", "DIR*.LST", 64},
                                           OpenFailure{"AboveTheRoot", "C:\\..\\DIR.LST", 64},
                                           OpenFailure{"Directory", ".", 75}),
                         [](const ::testing::TestParamInfo<OpenFailure>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace quenlo::test
