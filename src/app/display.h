// Brings the console model to the user: drawn live when standard output is a terminal,
// dumped as 25 lines of text at the end of the run when it is not. A terminal that shows only
// cells (a Windows console without virtual-terminal processing) is given the screen's cells
// when a report is written and at the end.
//
// Live, the terminal is written by a thread of its own, so that a terminal that takes its
// bytes slowly or not at all for a while (Ctrl-S, a serial line, a slow remote link) never
// holds up the conversion. The run hands it the newest screen at most about 30 times a
// second; a screen the writer has not taken yet when the next one comes is dropped, and each
// frame is computed against the screen the terminal was last sent in full. Only a fallback
// report and the final frame wait for the terminal.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/error.h"
#include "host/terminal.h"
#include "screen/renderer.h"
#include "screen/text_console.h"

namespace quenlo {

class Display {
  public:
    Display(Terminal& terminal, const TextConsole& console);
    // A writer still running (the run ended without finish) is stopped, the modes put back.
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Prepares a terminal for live drawing (modes, cursor hidden, auto-wrap off).
    void start();
    // Looks at the terminal's events and, when a frame is due, hands the writer the screen
    // (live) or writes the bells gathered since the last time (not a terminal). Never waits
    // for the terminal.
    void refresh();
    // A beep. Live, the next frame carries one bell character, whatever the number of beeps
    // since the frame before; otherwise every beep is written, gathered with the others.
    void bell();
    // A fallback report: on a terminal it is written from the model's cursor, after the
    // current frame; otherwise straight to standard output, before the final dump.
    void report(std::string_view text);
    // The final frame and the terminal handed back (live), or the screen dump (not a
    // terminal). Live, when part of the final screen lies outside the terminal, the dump
    // follows on the terminal handed back.
    void finish();

    // The exit status an interrupt asks for; 0 while none arrived.
    int interruptStatus();
    // 0 while standard output took every byte; once a write failed, 61 (a full device) or
    // 57, and nothing more is written there.
    ErrorCode outputFailure();
    // The host's own text for that failure.
    std::string outputFailureReason();

  private:
    // What the writer sends next.
    struct Frame {
        ScreenCells cells{};
        TerminalArea area;
        // The terminal set up again and erased first, every cell drawn: at the start, and
        // after a resize or a resume, when the terminal no longer shows what was drawn.
        bool setup = false;
        bool bell = false;
        // Every fallback report so far, in the bytes first written: after a report, frames
        // keep the cursor where the reports left it, and a full redraw writes them again.
        std::string reports;
        std::string after;    // written right after the frame: a report, or the restore
        std::string restore;  // the restore bytes for a stop or an interrupt after this frame
        bool last = false;    // the writer ends after this one
    };

    void pollEvents();
    Frame snapshot();
    // Hands `frame` to the writer in place of one it has not taken yet; with `wait`, returns
    // once it is sent. A frame with `after` text is always waited for (or is the last one).
    void publish(Frame frame, bool wait);
    void writerLoop();
    void send(const Frame& frame);  // on the writer thread
    // Writes to standard output unless a write failed before; false when it fails.
    bool write(std::string_view bytes);
    void flushBells();
    // A terminal that shows only cells: the screen put there when it differs from what it
    // shows.
    void showCells();
    // The bytes that hand the terminal back: the cursor at the model's cursor, or left after
    // the reports' text once a report was written.
    std::string restoreBytes() const;
    TerminalArea area() const { return {size_.rows, size_.columns}; }

    Terminal& terminal_;
    const TextConsole& console_;

    // The run's thread.
    bool live_ = false;
    bool cells_ = false;  // a terminal that shows only cells
    std::optional<ScreenCells> cellsShown_;
    bool started_ = false;
    bool finished_ = false;
    bool color_ = true;
    TerminalSize size_{};
    std::optional<std::uint64_t> lastMillis_;  // of the last frame or bell write
    bool setupWanted_ = false;
    bool bellWanted_ = false;
    std::uint64_t pendingBells_ = 0;  // not a terminal: beeps not written yet
    std::string reports_;
    int interruptStatus_ = 0;

    // Shared with the writer, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;  // the writer: a frame is pending, or it is to stop
    std::condition_variable sent_;  // the run: the writer is done with a frame
    std::optional<Frame> pending_;
    std::uint64_t published_ = 0;  // frames handed over so far
    std::uint64_t handled_ = 0;    // the last of them the writer is done with
    bool stopWriter_ = false;
    OutputResult failure_;

    // The writer's own: the screen the terminal was last sent.
    ScreenCells shown_{};
    std::thread writer_;
};

}  // namespace quenlo
