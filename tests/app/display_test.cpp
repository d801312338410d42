/*
 * Runs a Display over a terminal that records each write and whose clock moves only when a test
 * changes `now`. The piped tests check that the console's text stays back until finish and then
 * equals the dump, while bells and reports go out at once. The live tests feed the recorded
 * writes, in order, to a TerminalReplay and compare its cells and cursor with the console. Where
 * an interrupt matters, the last recorded restore string is replayed as well, since that is what
 * would be sent at that moment.
 */
#include "app/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/cp437.h"
#include "screen/renderer.h"
#include "support/terminal_replay.h"

namespace quenlo {
namespace {

using test::Rendition;
using test::TerminalReplay;

// A terminal whose standard output and clock are under the test's control.
class ScreenTerminal : public Terminal {
  public:
    // One flag answers for both streams, so a test is either wholly piped or wholly on a terminal.
    bool stdoutIsTerminal() override { return isTerminal; }
    bool stdinIsTerminal() override { return isTerminal; }
    // Keeps each call as an element of its own, because the tests assert how many writes were made
    // and not only their bytes.
    void writeStdout(std::string_view bytes) override { writes.emplace_back(bytes); }
    TerminalSize terminalSize() override { return size; }
    void waitForKey() override {}
    void setInterruptRestore(std::string_view bytes) override { restores.emplace_back(bytes); }
    std::uint64_t monotonicMillis() override { return now; }
    bool colorWanted() override { return color; }

    std::string output() const {
        std::string all;
        for (const std::string& w : writes) all += w;
        return all;
    }

    bool isTerminal = true;
    bool color = true;
    // Changed by the small-terminal test alone; the other live tests replay on 25 by 80.
    TerminalSize size{};
    std::uint64_t now = 0;
    std::vector<std::string> writes;
    std::vector<std::string> restores;
};

// A console and its display, with the bell wired as the program wires it.
struct Screen {
    // The lambda refers to `display` before that member is constructed, so it may run only once
    // both members exist. It also captures `this`, so a copied or moved Screen would ring the bell
    // of the old one.
    explicit Screen(ScreenTerminal& tty)
        : console([this] { display.bell(); }), display(tty, console) {
        console.setColor(7, 0);
        console.clear();
    }
    // Must stay declared before `display`, which is constructed from it.
    TextConsole console;
    Display display;
};

// Compares glyphs only, not colours, and only within the terminal's size: a 20 by 60 terminal is
// held against the top left part of the model.
void expectShowsModel(const TerminalReplay& terminal, const TextConsole& console) {
    for (int row = 1; row <= terminal.rows(); ++row) {
        for (int column = 1; column <= terminal.columns(); ++column) {
            ASSERT_EQ(terminal.cell(row, column).glyph,
                      cp437ToCodePoint(console.cell(row, column).ch))
                << row << ";" << column;
        }
    }
}

TEST(DisplayPiped, NothingUntilTheEndThenExactlyTheDump) {
    ScreenTerminal tty;
    tty.isTerminal = false;
    Screen screen(tty);
    screen.display.start();
    screen.console.locate(3, 5);
    screen.console.write("first");
    // The refreshes come 100 ms apart, far beyond the 33 ms a live display waits between frames,
    // so the silence cannot come from the rate limit.
    for (int i = 0; i < 5; ++i) {
        tty.now += 100;
        screen.display.refresh();
    }
    EXPECT_TRUE(tty.writes.empty());
    screen.console.locate(4, 1);
    screen.console.write("second");
    screen.display.finish();
    // The second finish must add nothing, or the dump would appear twice.
    screen.display.finish();
    ASSERT_EQ(tty.writes.size(), 1u);
    EXPECT_EQ(tty.writes[0], screenDump(screen.console.cells()));
    // Rows 1 and 2 are blank (2 bytes), row 3 has four spaces, "first" and a line feed (10), row 4
    // "second" (6): 18 bytes, with no trailing blanks.
    EXPECT_EQ(tty.writes[0].substr(0, 18), "\n\n    first\nsecond");
    EXPECT_TRUE(tty.restores.empty());
}

TEST(DisplayPiped, BellAndReportGoOutWhereTheyHappenBeforeTheDump) {
    ScreenTerminal tty;
    tty.isTerminal = false;
    Screen screen(tty);
    screen.display.start();
    screen.console.write("a\x07");
    // The "a" written with the bell is held back for the dump.
    EXPECT_EQ(tty.writes, std::vector<std::string>{"\a"});
    screen.display.report("\r\nOut of stack space\r\n");
    screen.console.beep();
    screen.display.finish();
    const std::vector<std::string> expected = {"\a", "\r\nOut of stack space\r\n", "\a",
                                               screenDump(screen.console.cells())};
    EXPECT_EQ(tty.writes, expected);
}

TEST(DisplayLive, StartPreparesTheTerminalAndArmsTheInterruptRestore) {
    ScreenTerminal tty;
    Screen screen(tty);
    screen.display.start();
    ASSERT_EQ(tty.writes.size(), 1u);
    EXPECT_EQ(tty.writes[0], terminalSetup());
    ASSERT_FALSE(tty.restores.empty());
    TerminalReplay terminal(25, 80);
    // Setup followed at once by the armed restore plays an interrupt that comes before the first
    // frame.
    terminal.feed(tty.writes[0]);
    terminal.feed(tty.restores.back());
    EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_TRUE(terminal.autowrap());
}

TEST(DisplayLive, FramesAreRateLimitedAndTheFinalFrameAlwaysGoesOut) {
    ScreenTerminal tty;
    Screen screen(tty);
    TerminalReplay terminal(25, 80);
    screen.display.start();
    screen.console.locate(2, 1);
    screen.console.write("one");
    screen.display.refresh();  // the first frame goes out at once
    ASSERT_EQ(tty.writes.size(), 2u);

    screen.console.write("two");
    tty.now += 20;
    screen.display.refresh();
    EXPECT_EQ(tty.writes.size(), 2u);  // too soon after the last frame
    tty.now += 13;
    screen.display.refresh();
    ASSERT_EQ(tty.writes.size(), 3u);  // 33 ms after it

    tty.now += 100;
    screen.display.refresh();
    EXPECT_EQ(tty.writes.size(), 3u);  // nothing changed, nothing sent

    screen.console.locate(13, 1);
    screen.console.write("three");
    screen.console.locate(13, 1);
    // One millisecond after the last frame a refresh is too early, so "three" is still unsent when
    // finish is called and must go out regardless of the limit.
    tty.now += 1;
    screen.display.refresh();
    EXPECT_EQ(tty.writes.size(), 3u);
    screen.display.finish();
    screen.display.finish();
    ASSERT_EQ(tty.writes.size(), 4u);  // final frame and restore in one write

    for (const std::string& w : tty.writes) terminal.feed(w);
    EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
    expectShowsModel(terminal, screen.console);
    EXPECT_EQ(terminal.cursorRow(), 13);
    EXPECT_EQ(terminal.cursorColumn(), 1);
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_TRUE(terminal.autowrap());
    // An empty restore disarms the interrupt: the terminal has already been handed back.
    EXPECT_EQ(tty.restores.back(), "");

    screen.console.write("after the end");
    tty.now += 100;
    screen.display.refresh();
    EXPECT_EQ(tty.writes.size(), 4u);
}

TEST(DisplayLive, InterruptRestoreFollowsTheModelCursor) {
    ScreenTerminal tty;
    Screen screen(tty);
    screen.display.start();
    screen.console.locate(7, 12);
    screen.display.refresh();
    {
        // A fresh replay gets the restore alone, so the cursor position has to come from that
        // string and not from an earlier frame.
        TerminalReplay terminal(25, 80);
        terminal.feed(tty.restores.back());
        EXPECT_EQ(terminal.cursorRow(), 7);
        EXPECT_EQ(terminal.cursorColumn(), 12);
    }
    // Steps past the 33 ms limit so that the next refresh sends a frame and arms a new restore.
    tty.now += 50;
    screen.console.locate(9, 80);
    screen.console.write("x");  // cursor in column 81
    screen.display.refresh();
    TerminalReplay terminal(25, 80);
    for (const std::string& w : tty.writes) terminal.feed(w);
    terminal.feed(tty.restores.back());
    EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
    EXPECT_EQ(terminal.cursorRow(), 9);
    EXPECT_EQ(terminal.cursorColumn(), 80);  // column 81 is shown as 80
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_TRUE(terminal.autowrap());
}

TEST(DisplayLive, SmallTerminalAndNoColour) {
    ScreenTerminal tty;
    tty.size = {20, 60};
    tty.color = false;
    Screen screen(tty);
    screen.display.start();
    screen.console.setColor(14, 1);
    screen.console.locate(10, 55);
    // From column 55 of 60 only "wide t" fits; the rest must be cut off, not wrapped onto row 11.
    screen.console.write("wide text past the edge");
    screen.console.locate(24, 1);
    screen.console.write("below the terminal");
    screen.display.refresh();
    screen.display.finish();
    TerminalReplay terminal(20, 60);
    for (const std::string& w : tty.writes) terminal.feed(w);
    EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
    expectShowsModel(terminal, screen.console);
    for (int row = 1; row <= 20; ++row) {
        for (int column = 1; column <= 60; ++column) {
            // Without colour even the text written in 14 on 1 must keep the default rendition.
            ASSERT_EQ(terminal.cell(row, column).rendition, Rendition{});
        }
    }
    // The model's cursor (row 24) is below the terminal: it is left on the last row.
    EXPECT_EQ(terminal.cursorRow(), 20);
}

TEST(DisplayLive, BellGoesOutAtOnce) {
    ScreenTerminal tty;
    Screen screen(tty);
    screen.display.start();
    screen.console.write("x");
    screen.console.beep();
    ASSERT_EQ(tty.writes.size(), 2u);
    EXPECT_EQ(tty.writes[1], "\a");  // before any frame with the "x"
}

TEST(DisplayLive, ReportIsWrittenAfterTheFrameFromTheModelCursor) {
    ScreenTerminal tty;
    Screen screen(tty);
    screen.display.start();
    screen.console.locate(15, 10);
    screen.console.write("box");
    // The report comes before the next frame would be due; it brings the screen up to date.
    screen.display.refresh();
    screen.console.write("more");
    tty.now += 1;
    screen.console.setColor(15, 4);  // the report is in the console's current colours
    screen.display.report("\r\nFile not found");
    // Setup, first frame, and one write that carries both the pending "more" and the report.
    ASSERT_EQ(tty.writes.size(), 3u);
    screen.display.report("\r\nHit any key");
    screen.console.locate(2, 2);
    screen.console.write("late");  // drawn without moving the reported text's cursor
    screen.display.finish();

    TerminalReplay terminal(25, 80);
    for (const std::string& w : tty.writes) terminal.feed(w);
    EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
    auto text = [&terminal](int row, int column, int length) {
        std::u32string out;
        for (int i = 0; i < length; ++i) out += terminal.cell(row, column + i).glyph;
        return out;
    };
    EXPECT_EQ(text(15, 10, 7), U"boxmore");
    EXPECT_EQ(text(16, 1, 14), U"File not found");
    // Console colour 15 is bright white, SGR 97; console colour 4 is red, which SGR numbers 41 as
    // a background.
    EXPECT_EQ(terminal.cell(16, 1).rendition, (Rendition{97, 41, false}));
    EXPECT_EQ(text(17, 1, 11), U"Hit any key");
    EXPECT_EQ(text(2, 2, 4), U"late");
    // The prompt follows the report, not the model's cursor.
    EXPECT_EQ(terminal.cursorRow(), 17);
    // "Hit any key" fills columns 1 to 11 of row 17.
    EXPECT_EQ(terminal.cursorColumn(), 12);
    EXPECT_TRUE(terminal.cursorVisible());
    // An interrupt after the report leaves the cursor where the report left it too.
    ASSERT_GE(tty.restores.size(), 2u);
    // The last entry is the empty one left by finish, so the one before it was armed while the
    // report was showing.
    EXPECT_EQ(tty.restores[tty.restores.size() - 2], terminalRestore());

    // Once the terminal is handed back a report goes out as it is.
    screen.display.report("\r\nagain");
    EXPECT_EQ(tty.writes.back(), "\r\nagain");
}

}  // namespace
}  // namespace quenlo
