// SPDX-License-Identifier: MIT
#include "display/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "screen/glyphs.h"
#include "screen/renderer.h"
#include "support/fake_terminal.h"
#include "support/terminal_replay.h"

namespace quenlo {
namespace {

using namespace std::chrono_literals;
using test::Rendition;
using test::TerminalReplay;

// The fakes of the terminal's roles, standard output a terminal in colour and the clock under
// the test's control, unless a test says otherwise. Live, the display's writer thread writes:
// the writes are kept under a lock, and the test waits for them.
struct ScreenTerminal : test::FakeTerminal {
    ScreenTerminal() {
        streams.setTerminals(true, true, true);
        colour = true;
    }
};

// A console and its display, with the bell wired as the program wires it.
struct Screen {
    explicit Screen(ScreenTerminal& tty)
        : output(tty.streams),
          console([this] { display.bell(); }),
          display(tty.terminal(), output, console) {
        console.setColor(7, 0);
        console.clear();
    }
    StandardOutput output;
    TextConsole console;
    Display display;
};

// The terminal shows the model's cells, from the model's row `1 + scrolled` on when the
// terminal scrolled up that many rows.
void expectShowsModel(const TerminalReplay& terminal, const TextConsole& console,
                      int scrolled = 0) {
    for (int row = 1; row <= terminal.rows() - scrolled; ++row) {
        for (int column = 1; column <= terminal.columns(); ++column) {
            ASSERT_EQ(terminal.cell(row, column).glyph,
                      glyphCodePoint(console.cell(row + scrolled, column).ch))
                << row << ";" << column;
        }
    }
}

TerminalReplay replayed(const ScreenTerminal& tty, int rows = 25, int columns = 80) {
    TerminalReplay terminal(rows, columns);
    for (const std::string& w : tty.streams.writes()) terminal.feed(w);
    return terminal;
}

std::size_t count(const std::string& text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// ---- Standard output not a terminal -------------------------------------------------------

TEST(DisplayPiped, NothingUntilTheEndThenExactlyTheDump) {
    ScreenTerminal tty;
    tty.streams.setTerminals(false, false, false);
    Screen screen(tty);
    screen.display.start();
    screen.console.locate(3, 5);
    screen.console.write("first");
    for (int i = 0; i < 5; ++i) {
        tty.now += 100;
        screen.display.refresh();
    }
    EXPECT_TRUE(tty.streams.writes().empty());
    screen.console.locate(4, 1);
    screen.console.write("second");
    screen.display.finish();
    screen.display.finish();
    ASSERT_EQ(tty.streams.writes().size(), 1u);
    EXPECT_EQ(tty.streams.writes()[0], screenDump(screen.console.cells()));
    EXPECT_EQ(tty.streams.writes()[0].substr(0, 18), "\n\n    first\nsecond");
    EXPECT_TRUE(tty.delivery.restores().empty());
    EXPECT_EQ(tty.live.begun, 0);
}

TEST(DisplayPiped, BellsAreGatheredInOrderBeforeTheReportAndTheDump) {
    ScreenTerminal tty;
    tty.streams.setTerminals(false, false, false);
    Screen screen(tty);
    screen.display.start();
    screen.console.write("a\x07\x07");
    screen.console.beep();
    EXPECT_TRUE(tty.streams.writes().empty());  // gathered until a frame is due
    screen.display.refresh();
    screen.console.write(std::string(100000, '\a'));
    tty.now += 10;
    screen.display.refresh();  // too soon after the last write
    screen.display.report("\r\nOut of stack space\r\n");
    screen.console.beep();
    screen.display.finish();
    const std::vector<std::string> expected = {"\a\a\a", std::string(100000, '\a'),
                                               "\r\nOut of stack space\r\n", "\a",
                                               screenDump(screen.console.cells())};
    EXPECT_EQ(tty.streams.writes(), expected);
}

TEST(DisplayPiped, BellsGoOutAtMostOncePerFramePeriod) {
    ScreenTerminal tty;
    tty.streams.setTerminals(false, false, false);
    Screen screen(tty);
    screen.display.start();
    for (int i = 0; i < 100; ++i) {
        screen.console.write("\a\a");
        tty.now += 11;  // three looks per period
        screen.display.refresh();
    }
    screen.display.finish();
    const std::vector<std::string> writes = tty.streams.writes();
    ASSERT_FALSE(writes.empty());
    std::string bells;
    for (std::size_t i = 0; i + 1 < writes.size(); ++i) bells += writes[i];
    EXPECT_EQ(bells, std::string(200, '\a'));
    // 1,100 ms: the first look, then one write per 33 ms.
    EXPECT_LE(writes.size(), 1 + 1100 / 33 + 1 + 1);
    EXPECT_GE(writes.size(), 1100 / 33);
    EXPECT_EQ(writes.back(), screenDump(screen.console.cells()));
}

TEST(DisplayPiped, AFailedWriteEndsAllOutputAndNamesItsCode) {
    struct Case {
        OutputOutcome outcome;
        ErrorCode code;
    };
    for (const Case& c : {Case{OutputOutcome::Full, 61}, Case{OutputOutcome::Failed, 57}}) {
        ScreenTerminal tty;
        tty.streams.setTerminals(false, false, false);
        tty.streams.failFrom(1, {c.outcome, "the reason"});
        Screen screen(tty);
        screen.display.start();
        EXPECT_EQ(screen.output.failureCode(), 0);
        screen.console.beep();
        screen.display.refresh();
        EXPECT_EQ(screen.output.failureCode(), c.code);
        screen.console.beep();
        tty.now += 100;
        screen.display.refresh();
        screen.display.report("\r\nreport\r\n");
        screen.display.finish();
        EXPECT_EQ(tty.streams.writes(),
                  std::vector<std::string>{"\a"});  // nothing after the failure
        EXPECT_EQ(screen.output.failureCode(), c.code);
        EXPECT_EQ(screen.output.failureReason(), "the reason");
    }
}

// ---- Drawn live ---------------------------------------------------------------------------

TEST(DisplayLive, StartSetsTheTerminalUpAndTheRestoreFollowsTheFirstFrame) {
    ScreenTerminal tty;
    Screen screen(tty);
    screen.display.start();
    ASSERT_TRUE(tty.streams.waitForWrites(1));
    EXPECT_EQ(tty.live.begun, 1);
    const std::string first = tty.streams.writes()[0];
    EXPECT_EQ(first.substr(0, terminalSetup().size()), terminalSetup());
    EXPECT_FALSE(tty.delivery.heldOutputWaited.load());
    screen.display.finish();
    EXPECT_TRUE(tty.delivery.heldOutputWaited.load());  // the final frame waits for Ctrl-Q
    TerminalReplay terminal(25, 80);
    terminal.feed(first);
    EXPECT_FALSE(terminal.cursorVisible());
    ASSERT_FALSE(tty.delivery.restores().empty());
    terminal.feed(tty.delivery.restores().front());
    EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_TRUE(terminal.autowrap());
    EXPECT_EQ(tty.delivery.restores().back(), "");
    EXPECT_EQ(tty.live.ended, 1);
}

// An interrupt or a stop while a frame is still on its way (a slow console) hands the
// terminal back from what that frame draws: its setup has hidden the cursor already.
TEST(DisplayLive, TheRestoreOfAFrameIsThereWhileTheFrameIsOnItsWay) {
    ScreenTerminal tty;
    Screen screen(tty);
    screen.console.locate(4, 9);
    tty.streams.hold(true);
    screen.display.start();
    ASSERT_TRUE(tty.streams.waitForWritesBegun(1));
    const std::vector<std::string> restores = tty.delivery.restores();
    tty.streams.hold(false);
    ASSERT_EQ(restores.size(), 1u);
    ASSERT_TRUE(tty.streams.waitForWrites(1));
    TerminalReplay terminal(25, 80);
    terminal.feed(tty.streams.writes()[0]);
    terminal.feed(restores[0]);
    EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_TRUE(terminal.autowrap());
    EXPECT_EQ(terminal.cursorRow(), 4);
    EXPECT_EQ(terminal.cursorColumn(), 9);
    screen.display.finish();
    EXPECT_EQ(tty.delivery.restores().back(), "");
}

TEST(DisplayLive, FramesAreRateLimitedAndTheFinalFrameAlwaysGoesOut) {
    ScreenTerminal tty;
    Screen screen(tty);
    screen.display.start();
    ASSERT_TRUE(tty.streams.waitForWrites(1));
    screen.console.locate(2, 1);
    screen.console.write("one");
    screen.display.refresh();  // the first frame goes out at once
    ASSERT_TRUE(tty.streams.waitForWrites(2));

    screen.console.write("two");
    tty.now += 20;
    screen.display.refresh();  // too soon after the last frame
    tty.now += 13;
    screen.display.refresh();  // 33 ms after it
    ASSERT_TRUE(tty.streams.waitForWrites(3));

    tty.now += 100;
    screen.display.refresh();  // nothing changed, nothing sent

    screen.console.locate(13, 1);
    screen.console.write("three");
    screen.console.locate(13, 1);
    tty.now += 1;
    screen.display.refresh();
    screen.display.finish();
    screen.display.finish();
    const std::vector<std::string> writes = tty.streams.writes();
    ASSERT_EQ(writes.size(), 4u);  // the final frame and the restore in one write
    EXPECT_NE(writes[2].find("two"), std::string::npos);
    EXPECT_NE(writes[3].find("three"), std::string::npos);

    TerminalReplay terminal = replayed(tty);
    EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
    expectShowsModel(terminal, screen.console);
    EXPECT_EQ(terminal.cursorRow(), 13);
    EXPECT_EQ(terminal.cursorColumn(), 1);
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_TRUE(terminal.autowrap());
    EXPECT_EQ(tty.delivery.restores().back(), "");

    screen.console.write("after the end");
    tty.now += 100;
    screen.display.refresh();
    EXPECT_EQ(tty.streams.writes().size(), 4u);
}

TEST(DisplayLive, TheRestoreFollowsTheModelCursorOfTheFrameSent) {
    ScreenTerminal tty;
    Screen screen(tty);
    screen.display.start();
    screen.console.locate(7, 12);
    screen.display.refresh();
    // The writer sends the first frame alone or together with the refreshed one, as it
    // happens to run: the restore of the last frame sent comes to follow the cursor of the
    // refreshed model once that frame is out (a minute at the most).
    const auto restoreOfLastFrame = [&tty] {
        const std::vector<std::string> restores = tty.delivery.restores();
        TerminalReplay terminal = replayed(tty);
        if (!restores.empty()) terminal.feed(restores.back());
        return terminal;
    };
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (restoreOfLastFrame().cursorRow() != 7 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    const TerminalReplay terminal = restoreOfLastFrame();
    EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
    EXPECT_EQ(terminal.cursorRow(), 7);
    EXPECT_EQ(terminal.cursorColumn(), 12);
    screen.display.finish();

    ScreenTerminal wide;
    Screen edge(wide);
    edge.display.start();
    edge.console.locate(9, 80);
    edge.console.write("x");  // cursor in column 81
    edge.display.refresh();
    edge.display.finish();
    TerminalReplay shown = replayed(wide);
    EXPECT_EQ(shown.problems(), std::vector<std::string>{});
    EXPECT_EQ(shown.cursorRow(), 9);
    EXPECT_EQ(shown.cursorColumn(), 80);  // column 81 is shown as 80
    EXPECT_TRUE(shown.cursorVisible());
    EXPECT_TRUE(shown.autowrap());
}

TEST(DisplayLive, ABlockedTerminalHoldsUpNothingAndGetsTheNewestScreen) {
    ScreenTerminal tty;
    tty.streams.hold(true);  // Ctrl-S
    Screen screen(tty);
    screen.display.start();
    for (int i = 1; i <= 1000; ++i) {
        screen.console.locate(1 + i % 20, 1 + i % 60);
        screen.console.write("record " + std::to_string(i));
        tty.now += 5;
        screen.display.refresh();  // returns while the terminal takes nothing
    }
    EXPECT_TRUE(tty.streams.writes().empty());
    tty.streams.hold(false);  // Ctrl-Q
    screen.display.finish();
    const std::vector<std::string> writes = tty.streams.writes();
    // The first frame, the newest one waiting when it was through, and the final one: the
    // frames in between were dropped.
    EXPECT_LE(writes.size(), 3u);
    TerminalReplay terminal = replayed(tty);
    EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
    expectShowsModel(terminal, screen.console);
}

// A terminal that took too little of the last frame (a slow line, a pseudo-terminal read
// slowly) is left with the final screen all the same: what was queued for it is thrown away
// and the whole screen drawn once more. Where nothing can be thrown away, it is not tried.
TEST(DisplayLive, TheLastFrameIsDrawnWholeAgainWhenTheTerminalTookTooLittleOfIt) {
    for (const bool canDiscard : {true, false}) {
        SCOPED_TRACE(canDiscard ? "queued output thrown away" : "a console");
        ScreenTerminal tty;
        tty.queue.discardable = canDiscard;
        tty.streams.withhold({2});
        Screen screen(tty);
        screen.display.start();
        ASSERT_TRUE(tty.streams.waitForWrites(1));
        screen.console.beep();
        screen.console.locate(5, 10);
        screen.console.write("the last record");
        screen.display.finish();
        ASSERT_EQ(tty.streams.withheld().size(), 1u);
        EXPECT_EQ(count(tty.streams.withheld()[0], "\a"), 1u);
        const std::vector<std::string> writes = tty.streams.writes();
        if (!canDiscard) {
            EXPECT_EQ(writes.size(), 1u);
            continue;
        }
        EXPECT_EQ(tty.queue.discards(), std::vector<std::size_t>{1});
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_TRUE(writes[1].starts_with(terminalSetup())) << writes[1];
        EXPECT_EQ(count(writes[1], "\a"), 0u);  // the frame's one bell went with the first try
        TerminalReplay terminal = replayed(tty);
        EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
        expectShowsModel(terminal, screen.console);
        EXPECT_TRUE(terminal.cursorVisible());
        EXPECT_TRUE(terminal.autowrap());
    }
}

// A frame that did not reach the terminal in full makes the next one draw everything, with
// the output still queued thrown away first: it is out of date.
TEST(DisplayLive, AfterALostFrameTheQueueIsThrownAwayBeforeTheWholeScreen) {
    ScreenTerminal tty;
    tty.streams.withhold({2});
    Screen screen(tty);
    screen.display.start();
    ASSERT_TRUE(tty.streams.waitForWrites(1));
    screen.console.write("one");
    tty.now += 100;
    screen.display.refresh();
    ASSERT_TRUE(tty.streams.waitForWritesBegun(2));
    while (tty.streams.withheld().empty()) std::this_thread::yield();
    EXPECT_TRUE(tty.queue.discards().empty());
    screen.console.write("two");
    tty.now += 100;
    screen.display.refresh();
    ASSERT_TRUE(tty.streams.waitForWrites(2));
    EXPECT_EQ(tty.queue.discards(), std::vector<std::size_t>{1});
    EXPECT_TRUE(tty.streams.writes()[1].starts_with(terminalSetup()));
    screen.display.finish();
    expectShowsModel(replayed(tty), screen.console);
}

TEST(DisplayLive, SmallTerminalAndNoColourShowWhatFits) {
    ScreenTerminal tty;
    tty.live.area = {20, 60};
    tty.colour = false;
    Screen screen(tty);
    screen.display.start();
    screen.console.setColor(14, 1);
    screen.console.locate(10, 55);
    screen.console.write("wide   ");  // past the edge, but only blanks there
    screen.console.locate(24, 1);
    screen.display.refresh();
    screen.display.finish();
    TerminalReplay terminal = replayed(tty, 20, 60);
    // The model's cursor (row 24) is below the terminal: the terminal scrolls up four rows,
    // so that the shell writes on a fresh line below what was drawn, with the screen's rows
    // above it as they were. Every glyph fitted, so no dump follows.
    EXPECT_EQ(terminal.problems(), std::vector<std::string>(4, "terminal scrolled"));
    expectShowsModel(terminal, screen.console, 4);
    for (int row = 1; row <= 20; ++row) {
        for (int column = 1; column <= 60; ++column) {
            ASSERT_EQ(terminal.cell(row, column).rendition, Rendition{});
        }
    }
    EXPECT_EQ(terminal.cursorRow(), 20);
    EXPECT_EQ(terminal.cursorColumn(), 1);
    EXPECT_EQ(tty.streams.output().find("\r\n"), std::string::npos);
}

TEST(DisplayLive, TextOutsideASmallTerminalIsWrittenAsTheDumpAfterTheRestore) {
    struct Case {
        const char* what;
        TerminalSize size;
        int row, column;  // where the text goes
    };
    const Case cases[] = {
        {"below the last row", {12, 80}, 15, 25},
        {"right of the last column", {25, 40}, 3, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenTerminal tty;
        tty.live.area = c.size;
        Screen screen(tty);
        screen.display.start();
        screen.console.locate(c.row, c.column);
        screen.console.write("Error code [ 53 ]");
        screen.console.locate(19, 1);
        screen.display.finish();
        const std::string output = tty.streams.output();
        const std::string tail = terminalRestoreAt(std::min(c.size.rows, 25), 1, c.size) + "\r\n";
        const std::size_t at = output.rfind(tail);
        ASSERT_NE(at, std::string::npos);
        std::string dump;
        for (char ch : output.substr(at + tail.size())) {
            if (ch != '\r') dump += ch;
        }
        EXPECT_EQ(dump, screenDump(screen.console.cells()));
        EXPECT_EQ(count(output.substr(at + tail.size()), "\r\n"), 25u);
        // What comes before it stays inside the terminal.
        TerminalReplay terminal(c.size.rows, c.size.columns);
        terminal.feed(output.substr(0, at + tail.size() - 2));
        EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
        EXPECT_EQ(terminal.cursorRow(), c.size.rows);
        EXPECT_EQ(terminal.cursorColumn(), 1);
        EXPECT_TRUE(terminal.cursorVisible());
    }
}

TEST(DisplayLive, AtMostOneBellPerFrame) {
    ScreenTerminal tty;
    Screen screen(tty);
    screen.display.start();
    ASSERT_TRUE(tty.streams.waitForWrites(1));
    screen.console.write(std::string(500, '\a'));
    screen.console.beep();
    screen.display.refresh();
    ASSERT_TRUE(tty.streams.waitForWrites(2));
    EXPECT_EQ(count(tty.streams.writes()[1], "\a"), 1u);
    screen.console.write("no bell");
    tty.now += 50;
    screen.display.refresh();
    ASSERT_TRUE(tty.streams.waitForWrites(3));
    EXPECT_EQ(count(tty.streams.writes()[2], "\a"), 0u);
    screen.console.beep();
    screen.display.finish();  // the final frame carries a beep that came after the last one
    const std::vector<std::string> writes = tty.streams.writes();
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(count(writes[3], "\a"), 1u);
    EXPECT_EQ(replayed(tty).bells(), 2);
}

// A frame with a bell that the writer had no time to take (the terminal held with Ctrl-S) is
// dropped for the newer one, which rings in its place.
TEST(DisplayLive, TheBellOfADroppedFrameGoesOutWithTheNewerOne) {
    ScreenTerminal tty;
    tty.streams.hold(true);
    Screen screen(tty);
    screen.display.start();
    ASSERT_TRUE(tty.streams.waitForWritesBegun(1));  // the writer is held in the first frame
    screen.console.beep();
    tty.now += 50;
    screen.display.refresh();  // waits, with its bell, behind the first frame
    screen.console.write("after the bell");
    tty.now += 50;
    screen.display.refresh();  // takes the waiting frame's place
    tty.streams.hold(false);
    screen.display.finish();
    TerminalReplay terminal = replayed(tty);
    EXPECT_EQ(terminal.bells(), 1);
    expectShowsModel(terminal, screen.console);
}

TEST(DisplayLive, AResizeSetsUpAndRedrawsTheWholeScreenAtTheNewSize) {
    ScreenTerminal tty;
    Screen screen(tty);
    screen.display.start();
    screen.console.setColor(14, 1);
    screen.console.locate(3, 3);
    screen.console.write("panel text");
    screen.display.refresh();
    ASSERT_TRUE(tty.streams.waitForWrites(1));
    tty.live.area = {8, 40};
    screen.display.redrawAll();  // the run took a resize
    tty.now += 50;
    screen.display.refresh();
    EXPECT_TRUE(tty.streams.waitForWriteStartingWith(terminalSetup()));  // not only at the end
    screen.display.finish();
    const std::vector<std::string> writes = tty.streams.writes();
    std::size_t redraw = writes.size();
    for (std::size_t i = 1; i < writes.size(); ++i) {
        if (writes[i].starts_with(terminalSetup())) redraw = i;
    }
    ASSERT_LT(redraw, writes.size()) << "no frame set the terminal up again";
    TerminalReplay terminal(8, 40);
    terminal.feed("\x1b[31mjunk the terminal kept");  // whatever it showed after the resize
    for (std::size_t i = redraw; i < writes.size(); ++i) terminal.feed(writes[i]);
    EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
    expectShowsModel(terminal, screen.console);
    EXPECT_EQ(terminal.cell(3, 3).rendition, (Rendition{93, 44, false}));
    EXPECT_EQ(terminal.cell(1, 1).rendition, (Rendition{37, 40, false}));
}

TEST(DisplayLive, AfterAResumeTheScreenAndTheReportsAreDrawnAgain) {
    ScreenTerminal tty;
    Screen screen(tty);
    screen.display.start();
    screen.console.locate(19, 1);
    screen.console.write("box");
    screen.display.report("\r\nDevice I/O error");
    screen.display.report("\r\nHit any key");
    const std::size_t before = tty.streams.writes().size();
    // Stopped in the key wait, the shell wrote over the screen: the run took the resume.
    screen.display.redrawAll();
    screen.display.finish();
    const std::vector<std::string> writes = tty.streams.writes();
    ASSERT_EQ(writes.size(), before + 1);
    ASSERT_TRUE(writes.back().starts_with(terminalSetup()));
    TerminalReplay terminal(25, 80);
    terminal.feed("$ fg\r\nquenlo q.cfg\r\n");
    terminal.feed(writes.back());
    EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
    EXPECT_EQ(terminal.text(19, 1, 3), U"box");
    EXPECT_EQ(terminal.text(20, 1, 16), U"Device I/O error");
    EXPECT_EQ(terminal.text(21, 1, 11), U"Hit any key");
    EXPECT_EQ(terminal.text(1, 1, 4), U"    ");
    EXPECT_EQ(terminal.cursorRow(), 21);
    EXPECT_EQ(terminal.cursorColumn(), 12);
    EXPECT_TRUE(terminal.cursorVisible());
}

TEST(DisplayLive, AFailedWriteEndsTheDrawingButNotTheRun) {
    ScreenTerminal tty;
    tty.streams.failFrom(2, {OutputOutcome::Failed, "Input/output error"});
    Screen screen(tty);
    screen.display.start();
    ASSERT_TRUE(tty.streams.waitForWrites(1));
    screen.console.write("one");
    screen.display.refresh();
    ASSERT_TRUE(tty.streams.waitForWrites(2));
    for (int i = 0; i < 10; ++i) {
        screen.console.write("more");
        tty.now += 50;
        screen.display.refresh();
    }
    screen.display.report("\r\nreport");
    screen.display.finish();
    EXPECT_EQ(tty.streams.writes().size(), 2u);
    EXPECT_EQ(screen.output.failureCode(), 57);
    EXPECT_EQ(screen.output.failureReason(), "Input/output error");
    EXPECT_EQ(tty.live.ended, 1);
}

TEST(DisplayLive, ReportIsWrittenAfterTheFrameFromTheModelCursor) {
    ScreenTerminal tty;
    Screen screen(tty);
    screen.display.start();
    screen.console.locate(15, 10);
    screen.console.write("box");
    screen.display.refresh();
    screen.console.write("more");
    tty.now += 1;
    screen.console.setColor(15, 4);  // the report is in the console's current colours
    // The report comes before the next frame would be due; it brings the screen up to date.
    screen.display.report("\r\nFile not found");
    screen.display.report("\r\nHit any key");
    screen.console.locate(2, 2);
    screen.console.write("late");  // drawn without moving the reported text's cursor
    screen.display.finish();

    TerminalReplay terminal = replayed(tty);
    EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
    EXPECT_EQ(terminal.text(15, 10, 7), U"boxmore");
    EXPECT_EQ(terminal.text(16, 1, 14), U"File not found");
    EXPECT_EQ(terminal.cell(16, 1).rendition, (Rendition{97, 41, false}));
    EXPECT_EQ(terminal.text(17, 1, 11), U"Hit any key");
    EXPECT_EQ(terminal.text(2, 2, 4), U"late");
    // The prompt follows the report, not the model's cursor.
    EXPECT_EQ(terminal.cursorRow(), 17);
    EXPECT_EQ(terminal.cursorColumn(), 12);
    EXPECT_TRUE(terminal.cursorVisible());
    // An interrupt after the report leaves the cursor where the report left it too.
    const std::vector<std::string> restores = tty.delivery.restores();
    ASSERT_GE(restores.size(), 3u);
    EXPECT_EQ(restores[restores.size() - 3], terminalRestore());  // after the first report
    EXPECT_EQ(restores[restores.size() - 2], terminalRestore());

    // Once the terminal is handed back a report goes out as it is.
    screen.display.report("\r\nagain");
    EXPECT_EQ(tty.streams.writes().back(), "\r\nagain");
}

// Without a thread to draw with, the run's own thread draws each frame as it comes: the
// terminal shows the screen during the run and is handed back at the end, as with a writer.
TEST(DisplayLive, WithoutAThreadToDrawWithTheRunDrawsLiveItself) {
    ScreenTerminal tty;
    tty.delivery.noThreads = true;
    Screen screen(tty);
    screen.display.start();
    ASSERT_EQ(tty.streams.writes().size(), 1u);  // the first frame, sent before start returns
    EXPECT_TRUE(tty.streams.writes()[0].starts_with(terminalSetup()));
    screen.console.locate(5, 5);
    screen.console.write("text\a");
    tty.now += 50;
    screen.display.refresh();
    ASSERT_EQ(tty.streams.writes().size(), 2u);
    EXPECT_EQ(count(tty.streams.writes()[1], "\a"), 1u);
    EXPECT_EQ(replayed(tty).text(5, 5, 4), U"text");
    screen.console.locate(9, 1);
    screen.console.write("last");
    screen.display.finish();
    const TerminalReplay terminal = replayed(tty);
    EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
    expectShowsModel(terminal, screen.console);
    EXPECT_TRUE(tty.streams.writes().back().ends_with(terminalRestoreAt(9, 5, {25, 80})));
    EXPECT_EQ(tty.live.begun, 1);
    EXPECT_EQ(tty.live.ended, 1);
}

TEST(DisplayLive, ADisplayDroppedWithoutTheEndStopsItsWriterAndHandsTheModesBack) {
    ScreenTerminal tty;
    {
        Screen screen(tty);
        screen.display.start();
        screen.console.write("never finished");
        screen.display.refresh();
        ASSERT_TRUE(tty.streams.waitForWrites(1));
    }
    EXPECT_EQ(tty.live.ended, 1);
}

TEST(DisplayCells, TheScreenIsPutThereAsCellsAtTheFirstReportAndAtTheEnd) {
    struct Case {
        const char* what;
        std::vector<std::string> reports;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"no report: the cells and the model's cursor at the end",
         {},
         {"cells", "cursor 14,13 in 30"}},
        {"reports: the cells and the cursor before the first one, the text where it ends",
         {"\r\nFile not found", "\r\nmore"},
         {"cells", "cursor 14,13 in 30", "write \r\nFile not found", "write \r\nmore"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenTerminal tty;
        tty.cellsOnly = true;
        Screen screen(tty);
        screen.display.start();
        screen.console.locate(14, 10);
        screen.console.setColor(14, 1);
        screen.console.write("box");
        tty.now += 100;
        screen.display.refresh();  // nothing is drawn during the run
        EXPECT_EQ(tty.consoleLog.entries(), std::vector<std::string>{});
        for (const std::string& report : c.reports) screen.display.report(report);
        screen.display.finish();
        EXPECT_EQ(tty.consoleLog.entries(), c.log);
        EXPECT_EQ(tty.cells.shownCells().substr(13 * 80 + 9, 3), "box");
        ASSERT_EQ(tty.cells.shownAttributes().size(), 2000u);
        EXPECT_EQ(tty.cells.shownAttributes()[13 * 80 + 9], 30);  // yellow on blue
        EXPECT_EQ(tty.cells.shownAttributes()[0], 7);  // the cleared screen's grey on black
        EXPECT_EQ(tty.live.ended, 1);
    }
}

// A console of cells rings as the bell sounds, at most once per frame time, though nothing
// else is drawn during the run.
TEST(DisplayCells, TheBellRingsDuringTheRunAtMostOncePerFrame) {
    ScreenTerminal tty;
    tty.cellsOnly = true;
    Screen screen(tty);
    screen.display.start();
    for (int i = 0; i < 3; ++i) screen.console.beep();
    tty.now += 100;
    screen.display.refresh();
    EXPECT_EQ(tty.streams.writes(), std::vector<std::string>{"\a"});
    EXPECT_EQ(tty.consoleLog.entries(), std::vector<std::string>{"write \a"});
    screen.display.finish();
}

}  // namespace
}  // namespace quenlo
