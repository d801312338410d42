// SPDX-License-Identifier: MIT
// Runs of the built program with configuration files of every shape: which bytes make up the
// seven lines, what lands in the data file, and when reading them fails.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/expected_screen.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

using namespace std::string_literals;

const std::string kDirectoryPath = "C:\\PCB\\ONE";
const std::string kDiskPath = "D:\\ONE";
const std::string kDescription = "Only area";
const std::string kDirList = record(kDirectoryPath, kDiskPath, kDescription);

// Configuration lines 2, 3, 5, 6 and 7: the ones a data file carries.
struct Copied {
    std::string line2, line3, line5, line6, line7;
};

std::string expectedDataFile(const Copied& c) {
    return dataFile({kDirectoryPath, kDescription, c.line2, c.line3, "1.htm",
                     "file:///" + kDiskPath, c.line5, c.line6, c.line7});
}

class BlackboxConfiguration : public ConversionTest {
  protected:
    void SetUp() override { board_.writeList(kDirList); }

    RunResult runWith(const std::string& configuration) {
        board_.configureBytes(configuration);
        return board_.convert();
    }
};

struct LineCase {
    const char* name;
    std::string file;
    Copied copied;
    std::string line1 = "DIR.LST";  // as shown on row 4
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class BlackboxConfigurationLines : public BlackboxConfiguration,
                                   public ::testing::WithParamInterface<LineCase> {};

TEST_P(BlackboxConfigurationLines, LinesAreCopiedAsRead) {
    const LineCase& c = GetParam();
    const RunResult run = runWith(c.file);

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile(c.copied));
    EXPECT_EQ(entries(board_.path()), (std::vector<std::string>{"1.dat", "DIR.LST", "q.cfg"}));
    ExpectedScreen screen;
    screen.panel(c.line1);
    screen.record(kDirectoryPath, kDiskPath, kDescription, 1);
    EXPECT_TRUE(showsScreen(run, screen));
}

const Copied kBCEFG{"B", "C", "E", "F", "G"};

INSTANTIATE_TEST_SUITE_P(
    Rules, BlackboxConfigurationLines,
    ::testing::Values(
        // Line 4 is read and never written anywhere.
        LineCase{"CarriageReturnLineFeed", "DIR.LST\r\nB\r\nC\r\nline 4 \x1b[2J\r\nE\r\nF\r\nG\r\n",
                 kBCEFG},
        LineCase{"CarriageReturnAlone", "DIR.LST\rB\rC\rD\rE\rF\rG\r", kBCEFG},
        LineCase{"MixedLineEndsLastWithout", "DIR.LST\r\nB\rC\r\nD\rE\r\nF\rG", kBCEFG},
        LineCase{"LoneLineFeedStaysInTheText",
                 "DIR.LST\r\nB1\nB2\r\nC\r\nD\r\nE\r\nF\r\nG\n",
                 {"B1\nB2", "C", "E", "F", "G\n"}},
        LineCase{"CarriageReturnAfterLoneLineFeedStays",
                 "DIR.LST\r\nB1\n\rB2\r\n\nC\r\nD\r\nE\r\nF\r\nG\r\n",
                 {"B1\n\rB2", "\nC", "E", "F", "G"}},
        // A carriage return followed by another one ends the line and leaves the second.
        LineCase{"TwoCarriageReturnsGiveAnEmptyLine",
                 "DIR.LST\r\r\nC\r\nD\r\nE\r\nF\r\nG\r\n",
                 {"", "C", "E", "F", "G"}},
        LineCase{"ByteZeroDropped",
                 "DIR\0.LST\r\nB\0B\r\n\0\r\nD\r\nE\r\nF\r\n\0G\0"s,
                 {"BB", "", "E", "F", "G"}},
        // A byte 0 is a byte that can be read: the seventh line exists, and is empty.
        LineCase{"ByteZeroAloneAsTheLastLine",
                 "DIR.LST\r\nB\r\nC\r\nD\r\nE\r\nF\r\n\0"s,
                 {"B", "C", "E", "F", ""}},
        LineCase{"EmptyLines", "DIR.LST\r\n\r\n\r\n\r\n\r\n\r\n\r\n", {"", "", "", "", ""}},
        LineCase{"EndMarkInsideTheSeventhLineCutsIt",
                 "DIR.LST\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\x1aH\r\nI\r\n", kBCEFG},
        LineCase{"EndMarkAfterTheSeventhLine", "DIR.LST\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\n\x1a",
                 kBCEFG},
        LineCase{"EighthLineAndBeyondIgnored",
                 "DIR.LST\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\nH\r\n\x1a\r\nI\n\0"s, kBCEFG},
        // The first CR or LF byte decides: a LF first makes every LF a line end, and one CR
        // at the end of a line's text is dropped.
        LineCase{"LineFeedsOnly", "DIR.LST\nB\nC\nD\nE\nF\nG\nH\n", kBCEFG},
        LineCase{"LineFeedFirstThenMixed", "DIR.LST\nB\r\nC\nD\r\nE\nF\r\nG\r\n", kBCEFG},
        LineCase{"LineFeedFirstKeepsOtherCarriageReturns",
                 "DIR.LST\nB\rB\r\n\rC\nD\nE\r\r\nF\nG\r",
                 {"B\rB", "\rC", "E\r", "F", "G"}},
        LineCase{"LineFeedFirstByteZeroAndEndMark",
                 "DIR.LST\nB\0\r\nC\nD\nE\nF\nG\r\x1aH\n"s,
                 {"B", "C", "E", "F", "G"}},
        LineCase{"CarriageReturnFirstKeepsLaterLineFeeds",
                 "DIR.LST\rB\nX\rC\r\nD\rE\rF\n\rF\rG\n",
                 {"B\nX", "C", "E", "F\n\rF", "G\n"}},
        LineCase{"HighBytesAndControlBytesUnchanged",
                 "DIR.LST\r\n\x82\xff\x01\r\n\t tab \r\nD\r\n\x1b[0m\r\n \r\n\x7f\r\n",
                 {"\x82\xff\x01", "\t tab ", "\x1b[0m", " ", "\x7f"}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

struct FailureCase {
    const char* name;
    std::string file;
    int code;
    std::string line;  // on standard error
};

// The line of a configuration that ends after `lines` lines.
std::string endsAfter(const std::string& lines) {
    return "quenlo: error 62 (Input past end of file): 'q.cfg': has " + lines +
           ", but 7 are read\n";
}

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class BlackboxConfigurationFailure : public BlackboxConfiguration,
                                     public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BlackboxConfigurationFailure, EndsOnTheClearedScreenWithNoDataFile) {
    const FailureCase& c = GetParam();
    const RunResult run = runWith(c.file);

    EXPECT_EQ(run.status, c.code);
    EXPECT_EQ(entries(board_.path()), (std::vector<std::string>{"DIR.LST", "q.cfg"}));
    EXPECT_EQ(readFile(board_ / "DIR.LST"), kDirList);
    // The title panel is not drawn yet: only the box.
    ExpectedScreen screen;
    screen.errorBox(c.code);
    EXPECT_TRUE(showsScreen(run, screen));
    EXPECT_EQ(run.errors, c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, BlackboxConfigurationFailure,
    ::testing::Values(
        FailureCase{"EmptyFile", "", 62, endsAfter("no lines")},
        FailureCase{"OneLine", "DIR.LST\r\n", 62, endsAfter("1 line")},
        FailureCase{"SixLines", "DIR.LST\r\nB\r\nC\r\nD\r\nE\r\nF\r\n", 62, endsAfter("6 lines")},
        FailureCase{"SixLinesLastWithoutLineEnd", "DIR.LST\r\nB\r\nC\r\nD\r\nE\r\nF", 62,
                    endsAfter("6 lines")},
        FailureCase{"LineFeedsSixLines", "DIR.LST\nB\nC\nD\nE\nF\n", 62, endsAfter("6 lines")},
        // After a CR first, a LF is text: the second line takes in the rest of the file.
        FailureCase{"CarriageReturnFirstThenLineFeeds", "DIR.LST\rB\nC\nD\nE\nF\nG\n", 62,
                    endsAfter("2 lines")},
        FailureCase{"EndMarkInsideTheThirdLine", "DIR.LST\r\nB\r\nC\x1a\r\nD\r\nE\r\nF\r\nG\r\n",
                    62, endsAfter("3 lines")},
        FailureCase{"EndMarkEndingTheSixthLine", "DIR.LST\r\nB\r\nC\r\nD\r\nE\r\nF\x1a\r\nG\r\n",
                    62, endsAfter("6 lines")},
        FailureCase{"EndMarkStartingTheSeventhLine",
                    "DIR.LST\r\nB\r\nC\r\nD\r\nE\r\nF\r\n\x1aG\r\n", 62, endsAfter("6 lines")},
        FailureCase{"LineLongerThanTheTextLimit",
                    "DIR.LST\r\nB\r\n" + std::string(32768, 'c') + "\r\nD\r\nE\r\nF\r\nG\r\n", 5,
                    "quenlo: error 5 (Illegal function call): 'q.cfg': line 3: longer than 32,767 "
                    "bytes\n"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Bytes that are neither line ends nor dropped, in a repeating run of every such value.
std::string pattern(std::size_t length, unsigned seed) {
    std::string text;
    for (std::size_t i = 0; text.size() < length; ++i) {
        const auto byte = static_cast<unsigned char>((i * 7 + seed) % 256);
        if (byte == 0 || byte == 10 || byte == 13 || byte == 26) continue;
        text += static_cast<char>(byte);
    }
    return text;
}

TEST_F(BlackboxConfiguration, LongLinesAreCopiedExactlyAcrossBlocks) {
    // Lines around and well past the 512-byte output block, several blocks per data file.
    const Copied copied{pattern(600, 1), pattern(512, 2), pattern(1, 3), pattern(1000, 4),
                        pattern(513, 5)};
    board_.writeList(kDirList + record("C:\\PCB\\TWO", "D:\\TWO", "Second area"));
    const RunResult run =
        runWith(configFile({"DIR.LST", copied.line2, copied.line3, pattern(700, 6), copied.line5,
                            copied.line6, copied.line7}));

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile(copied));
    EXPECT_EQ(readFile(board_ / "2.dat"),
              dataFile({"C:\\PCB\\TWO", "Second area", copied.line2, copied.line3, "2.htm",
                        "file:///D:\\TWO", copied.line5, copied.line6, copied.line7}));
}

TEST_F(BlackboxConfiguration, LineOfTheFullTextLimitIsCopied) {
    // 32,767 bytes is the longest text; a dropped byte 0 does not count towards it.
    std::string longest = pattern(32767, 7);
    std::string withZero = longest;
    withZero.insert(100, 1, '\0');
    const RunResult run = runWith(configFile({"DIR.LST", "B", withZero, "D", "E", "F", longest}));

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile({"B", longest, "E", "F", longest}));
}

}  // namespace
}  // namespace quenlo::test
