// SPDX-License-Identifier: MIT
// The screen dump of runs of the built program: its shape, how input bytes are shown, and
// the error screens of failures before and during the walk.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/expected_screen.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

const std::vector<std::string> kConfig{"DIR.LST", "B", "C", "D", "E", "F", "G"};

std::string expectedDataFile(const std::string& directoryPath, const std::string& diskPath,
                             const std::string& description, int number) {
    return dataFile({directoryPath, description, "B", "C", std::to_string(number) + ".htm",
                     "file:///" + diskPath, "E", "F", "G"});
}

// No byte of the output is a control byte other than the dump's line feeds and BEL.
::testing::AssertionResult noRawControlBytes(const std::string& output) {
    for (std::size_t i = 0; i < output.size(); ++i) {
        const auto byte = static_cast<unsigned char>(output[i]);
        if ((byte < 32 && byte != '\n' && byte != '\a') || byte == 127) {
            return ::testing::AssertionFailure()
                   << "raw byte " << static_cast<int>(byte) << " at offset " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

class BlackboxScreen : public ConversionTest {
  protected:
    void SetUp() override { board_.configure(kConfig); }

    RunResult convert(const std::string& dirList, const std::vector<std::string>& env = {}) {
        board_.writeList(dirList);
        return board_.convert(env);
    }
};

TEST_F(BlackboxScreen, ControlBytesOfFieldsAreShownAsGlyphs) {
    const std::string directoryPath = "\x1b[31mRED\x1b[0m";
    const std::string diskPath =
        "\x01\x02\x03\x04\x05\x06\x08\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b"
        "\x7f";
    const std::string description = "\x1b]0;title\x1b\\ \x1b[2J\x1b[H";
    const RunResult run = convert(record(directoryPath, diskPath, description));

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(board_ / "1.dat"),
              expectedDataFile(directoryPath, diskPath, description, 1));
    EXPECT_TRUE(noRawControlBytes(run.output));
    ExpectedScreen screen;
    screen.panel(kConfig[0]);
    screen.record(directoryPath, diskPath, description, 1);
    EXPECT_TRUE(showsScreen(run, screen));
    // The glyphs themselves, spelled out once: ESC is the left arrow, 127 the house.
    ASSERT_EQ(run.rows().size(), 25u);
    const std::string shown = "│ Directory path                : ←[31mRED←[0m";
    EXPECT_EQ(run.rows()[5].substr(0, shown.size()), shown);
    const std::string glyphs = "│ Disk path                     : ☺☻♥♦♣♠◘♫☼►◄↕‼¶§▬↨↑↓→←⌂";
    EXPECT_EQ(run.rows()[6].substr(0, glyphs.size()), glyphs);
}

TEST_F(BlackboxScreen, CursorBytesOfAFieldWalkTheCursorAcrossTheScreenEdges) {
    // From row 6, column 35: six tabs write blanks up to column 80 and leave the cursor in
    // column 81; seventeen downs take it to row 23; a right from column 81 goes on to row
    // 24, column 1, where W is written; two lefts cross from row 24, column 1 to row 23,
    // column 80, where V is written; an up from column 81 and a right take the cursor to
    // row 23, column 1, where the 15 blanks that fill the field to 45 characters go.
    const std::string directoryPath =
        std::string(6, '\t') + std::string(17, '\x1f') + "\x1cW\x1d\x1dV\x1e\x1c";
    ASSERT_EQ(directoryPath.size(), 30u);
    const RunResult run = convert(record(directoryPath, "D:\\EDGE", "Edges"));

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile(directoryPath, "D:\\EDGE", "Edges", 1));
    ExpectedScreen screen;
    screen.panel(kConfig[0]);
    screen.record("", "D:\\EDGE", "Edges", 1);
    screen.place(6, 80, " ");  // the tabs' blanks reach over the panel's right border
    screen.place(24, 1, "W");
    screen.place(23, 80, "V");
    EXPECT_TRUE(showsScreen(run, screen));
}

TEST_F(BlackboxScreen, BellInsideFieldRingsBeforeTheDumpAndTakesNoCell) {
    const RunResult run = convert(record("C:\\BELL", "D:\\BELL", "Ring\aRing"));

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(board_ / "1.dat"),
              expectedDataFile("C:\\BELL", "D:\\BELL", "Ring\aRing", 1));
    ExpectedScreen screen;
    screen.panel(kConfig[0]);
    screen.record("C:\\BELL", "D:\\BELL", "", 1);
    screen.write(8, 35, "RingRing");
    EXPECT_TRUE(showsScreen(run, screen, 1));
}

TEST_F(BlackboxScreen, LineEndBytesInsideFieldEndTheScreenLine) {
    // The description's text goes on in column 1 of the next row, blanks and all; the name
    // of the data file is then written over it from column 34.
    for (const char* lineEnd : {"\r", "\n"}) {
        const std::string description = std::string("A") + lineEnd + "B";
        const RunResult run = convert(record("C:\\ONE", "D:\\ONE", description));

        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(readFile(board_ / "1.dat"),
                  expectedDataFile("C:\\ONE", "D:\\ONE", description, 1));
        ExpectedScreen screen;
        screen.panel(kConfig[0]);
        screen.record("C:\\ONE", "D:\\ONE", "", 1);
        screen.write(8, 35, "A");
        screen.write(9, 1, paddedTo("B", 43));
        screen.write(9, 34, " 1.dat");
        EXPECT_TRUE(showsScreen(run, screen)) << static_cast<int>(lineEnd[0]);
    }
}

TEST_F(BlackboxScreen, FormFeedInsideFieldClearsRows1To24) {
    const RunResult run = convert(record("C:\\ONE", "D:\\ONE", "\f"));

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile("C:\\ONE", "D:\\ONE", "\f", 1));
    // Rows 1-24 are blanked with the panel on them; only the name of the data file follows.
    ExpectedScreen screen;
    screen.write(9, 34, " 1.dat");
    EXPECT_TRUE(showsScreen(run, screen));
}

TEST_F(BlackboxScreen, DumpIsTheSameWithNoColor) {
    const std::string dirList =
        record("C:\\ONE", "D:\\ONE", "One") + record("C:\\TWO", "D:\\TWO", "Two");
    const RunResult plain = convert(dirList, {"TERM=xterm-256color"});
    const RunResult noColor = convert(dirList, {"TERM=xterm-256color", "NO_COLOR=1"});

    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(noColor.status, 0);
    EXPECT_EQ(noColor.output, plain.output);
    ExpectedScreen screen;
    screen.panel(kConfig[0]);
    screen.record("C:\\TWO", "D:\\TWO", "Two", 2);
    EXPECT_TRUE(showsScreen(plain, screen));
    EXPECT_TRUE(showsScreen(noColor, screen));
    // No colour or cursor sequence in a dump, and no blank left before a line end.
    EXPECT_EQ(plain.output.find('\x1b'), std::string::npos);
    EXPECT_EQ(plain.output.find(" \n"), std::string::npos);
}

struct LongPathCase {
    const char* name;
    std::string line1;
};

void PrintTo(const LongPathCase& c, std::ostream* os) {
    *os << c.name;
}

class BlackboxLongListPath : public BlackboxScreen,
                             public ::testing::WithParamInterface<LongPathCase> {};

TEST_P(BlackboxLongListPath, PathThatDoesNotFitRow4StartsOnRow5) {
    std::filesystem::create_directories(board_ / "abc");
    std::vector<std::string> lines = kConfig;
    lines[0] = GetParam().line1;
    board_.configure(lines);
    const RunResult run = convert(record("C:\\ONE", "D:\\ONE", "One"));

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(board_ / "1.dat"), expectedDataFile("C:\\ONE", "D:\\ONE", "One", 1));
    ExpectedScreen screen;
    screen.panel(GetParam().line1);
    screen.record("C:\\ONE", "D:\\ONE", "One", 1);
    EXPECT_TRUE(showsScreen(run, screen));
}

std::string dots(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += "./";
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, BlackboxLongListPath,
    ::testing::Values(LongPathCase{"FitsUpToColumn80", "abc/../" + dots(16) + "DIR.LST"},  // 46
                      LongPathCase{"OneTooLong", dots(20) + "DIR.LST"},                    // 47
                      LongPathCase{"LongerThanARow", dots(40) + "DIR.LST"},
                      // 25 rows and 7 characters from row 5: rows 1-24 scroll the panel away.
                      LongPathCase{"ScrollsThePanelAway", dots(1000) + "DIR.LST"}),  // 87
    [](const ::testing::TestParamInfo<LongPathCase>& info) { return info.param.name; });

TEST_F(BlackboxScreen, ControlBytesOfTheListNameAreShownAndTheNameRefused) {
    std::vector<std::string> lines = kConfig;
    lines[0] = "DIR\x1b[2J.LST";
    board_.configure(lines);
    const RunResult run = convert(record("C:\\ONE", "D:\\ONE", "One"));

    EXPECT_EQ(run.status, 64);
    EXPECT_FALSE(fileExists(board_ / "1.dat"));
    EXPECT_TRUE(noRawControlBytes(run.output));
    ExpectedScreen screen;
    screen.panel(lines[0]);
    screen.errorBox(64);
    EXPECT_TRUE(showsScreen(run, screen));
}

struct ConfigurationProblem {
    const char* name;
    std::vector<std::string> args;
    int code;
};

void PrintTo(const ConfigurationProblem& c, std::ostream* os) {
    *os << c.name;
}

class BlackboxConfigurationProblem : public ::testing::TestWithParam<ConfigurationProblem> {};

TEST_P(BlackboxConfigurationProblem, ErrorBoxOnTheClearedScreenAndNothingCreated) {
    TempDir dir;
    std::filesystem::create_directories(dir / "sub");
    const RunResult run = runQuenlo(GetParam().args, dir.path());

    EXPECT_EQ(run.status, GetParam().code);
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"sub"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "sub"));
    ExpectedScreen screen;
    screen.errorBox(GetParam().code);
    EXPECT_TRUE(showsScreen(run, screen));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, BlackboxConfigurationProblem,
    ::testing::Values(ConfigurationProblem{"MissingFile", {"q.cfg"}, 53},
                      ConfigurationProblem{"MissingDirectory", {"nowhere\\q.cfg"}, 76},
                      ConfigurationProblem{"TabOnly", {"\t"}, 64},
                      ConfigurationProblem{"WildCard", {"q*.cfg"}, 64},
                      ConfigurationProblem{"Directory", {"sub"}, 75}),
    [](const ::testing::TestParamInfo<ConfigurationProblem>& info) { return info.param.name; });

// The two message lines, spelled out cell by cell from the box layout.
std::string boxRow(int column, const std::string& text) {
    std::string row = std::string(static_cast<std::size_t>(column - 2), ' ') + text;
    row.resize(78, ' ');
    return "│" + row + "│";
}

TEST(BlackboxFailureScreen, MissingConfigurationFile) {
    TempDir dir;
    const RunResult run = runQuenlo({"quenlo.cfg"}, dir.path());

    EXPECT_EQ(run.status, 53);
    EXPECT_TRUE(entries(dir.path()).empty());
    const std::vector<std::string> rows = run.rows();
    ASSERT_EQ(rows.size(), 25u);
    for (int r : {1, 13, 18, 25}) EXPECT_EQ(rows[static_cast<std::size_t>(r - 1)], "") << r;
    EXPECT_EQ(rows[14], boxRow(25, "Error code [ 53 ] has occored"));
    EXPECT_EQ(rows[15], boxRow(23, "Meaning : File not found"));
}

TEST(BlackboxFailureScreen, BlankDirectoryPathDuringTheWalk) {
    const Board board;
    board.configure(kConfig);
    board.writeList(record("C:\\ONE", "D:\\ONE", "One") + record("C:\\TWO", "D:\\TWO", "Two") +
                    record("", "D:\\BLANK", "Blank path") +
                    record("C:\\AFTER", "D:\\AFTER", "After the blank one"));
    const RunResult run = board.convert();

    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(readFile(board / "1.dat"), expectedDataFile("C:\\ONE", "D:\\ONE", "One", 1));
    EXPECT_EQ(readFile(board / "2.dat"), expectedDataFile("C:\\TWO", "D:\\TWO", "Two", 2));
    EXPECT_EQ(entries(board.path()),
              (std::vector<std::string>{"1.dat", "2.dat", "DIR.LST", "q.cfg"}));
    // One beep before the dump; the panel shows the last record converted above the box.
    ExpectedScreen screen;
    screen.panel(kConfig[0]);
    screen.record("C:\\TWO", "D:\\TWO", "Two", 2);
    screen.errorBox(5);
    EXPECT_TRUE(showsScreen(run, screen, 1));
    const std::vector<std::string> rows = run.rows();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[14], boxRow(20, "Unknown error code [ 5 ] please notify author"));
    EXPECT_EQ(rows[15], boxRow(2, ""));
}

}  // namespace
}  // namespace quenlo::test
