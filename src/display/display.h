// SPDX-License-Identifier: MIT
// Brings the console model to the user, in one of three ways chosen once at the start:
//
// - Dump: standard output is not a terminal. Nothing is drawn during the run; the bells are
//   written as they come, gathered, and the final screen as 25 lines of text at the end.
// - Cells: a console that shows only cells (a Windows console without virtual-terminal
//   processing). It is given the screen's cells when a report is written and at the end.
// - Live: a terminal, drawn in place by the frame writer's thread at most about 30 times a
//   second, and handed back at the end.
//
// The display never looks at the terminal's events: the run takes them and tells it when the
// terminal no longer shows what was drawn (redrawAll).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/terminal_geometry.h"
#include "display/frame_writer.h"
#include "display/standard_output.h"
#include "host/terminal.h"
#include "screen/text_console.h"

namespace quenlo {

enum class Showing { Dump, Cells, Live };

class Display {
  public:
    Display(const Terminal& terminal, StandardOutput& output, const TextConsole& console);
    // A writer still running (the run ended without finish) is stopped, the modes put back.
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Chooses the way of showing and, live, prepares the terminal (modes, cursor hidden,
    // auto-wrap off) and sends the first frame. Without a thread to draw with, the screen is
    // dumped at the end instead.
    void start();
    Showing showing() const { return showing_; }
    // When a frame is due, hands the writer the screen (live) or writes the bells gathered
    // since the last time. Never waits for the terminal.
    void refresh();
    // The terminal no longer shows what was drawn (its size changed, or the program was
    // stopped and continued): the next frame sets it up again at its size now and draws
    // everything.
    void redrawAll();
    // A beep. Live, the next frame carries one bell character, whatever the number of beeps
    // since the frame before; otherwise every beep is written, gathered with the others.
    void bell();
    // A fallback report: on a terminal it is written from the model's cursor, after the
    // current frame; otherwise straight to standard output, before the final dump.
    void report(std::string_view text);
    // The final frame and the terminal handed back (live), or the screen dump. Live, when
    // part of the final screen lies outside the terminal, the dump follows on the terminal
    // handed back. A terminal is handed back with its cursor at `handBackAt` when given,
    // else at the model's cursor; after a report, where the report's text ended.
    void finish(std::optional<CellPlace> handBackAt = std::nullopt);

  private:
    void startLive();
    Frame snapshot();
    void reportLive(std::string_view text);
    void reportOnCells(std::string_view text);
    void finishLive();
    // After the dump that follows a terminal too small for the screen: the cursor moved back
    // up to the hand-back place's row within the dump's text, where the terminal shows it.
    std::string backUpInDump() const;
    void flushBells();
    // The screen put on a console of cells when it differs from what it shows.
    void showCells();
    // The cursor of a console of cells at the model's cursor, unless a report's text has
    // left it elsewhere.
    void placeCellCursor();
    // Where the cursor goes when the terminal is handed back, unless a report's text left it
    // elsewhere.
    CellPlace handBackPlace() const;
    // The bytes that hand the terminal back: the cursor at its place, or left after the
    // reports' text once a report was written.
    std::string restoreBytes() const;

    const Terminal terminal_;
    StandardOutput& output_;
    const TextConsole& console_;

    Showing showing_ = Showing::Dump;
    bool started_ = false;
    bool finished_ = false;
    TerminalSize size_{};
    std::optional<std::uint64_t> lastMillis_;  // of the last frame or bell write
    bool setupWanted_ = false;
    bool bellWanted_ = false;
    std::uint64_t pendingBells_ = 0;  // dumped: beeps not written yet
    std::string reports_;
    std::optional<ScreenCells> cellsShown_;
    std::optional<CellPlace> handBackAt_;
    std::unique_ptr<FrameWriter> writer_;
};

}  // namespace quenlo
