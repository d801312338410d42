// Brings the console model to the user: drawn live when standard output is a terminal,
// dumped as 25 lines of text at the end of the run when it is not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/terminal.h"
#include "screen/renderer.h"
#include "screen/text_console.h"

namespace quenlo {

class Display {
  public:
    Display(Terminal& terminal, const TextConsole& console);

    // Prepares a terminal for live drawing (cursor hidden, auto-wrap off, restore on signals).
    void start();
    // Sends a frame of the changed cells when enough time has passed since the last one.
    void refresh();
    // The bell character, sent where it happens.
    void bell();
    // A fallback report: on a terminal it is written from the model's cursor, after the
    // current frame; otherwise straight to standard output, before the final dump.
    void report(std::string_view text);
    // The final frame and the terminal restored (terminal), or the screen dump (not one).
    void finish();

  private:
    // The bytes of a frame of the changed cells, recorded as shown. After a report the frame
    // is wrapped in a cursor save and restore, so the cursor stays after the report's text.
    std::string frameBytes(std::uint64_t now);
    // The bytes that hand the terminal back: the cursor at the model's cursor, or left
    // after the report's text once a report was written.
    std::string restoreBytes() const;
    // Keeps the bytes written on an interrupt in step with the frames sent.
    void updateInterruptRestore();
    TerminalArea area() const { return {size_.rows, size_.columns}; }

    Terminal& terminal_;
    const TextConsole& console_;
    bool live_ = false;
    bool started_ = false;
    bool finished_ = false;
    bool reportWritten_ = false;
    bool color_ = true;
    std::uint64_t lastFrameMillis_ = 0;
    bool haveFrame_ = false;
    ScreenCells shown_{};
    TerminalSize size_{};
    std::string interruptRestore_;
};

}  // namespace quenlo
