// SPDX-License-Identifier: MIT
// The writer of live frames: a thread of its own that sends the terminal the newest screen, so
// that a terminal that takes its bytes slowly or not at all for a while (Ctrl-S, a serial
// line, a slow remote link) never holds up the conversion.
//
// The run hands it frames; a frame the writer has not taken yet when the next one comes is
// dropped, and each frame is computed against the screen the terminal was last sent in full.
// A frame the terminal did not take in full (withheld: the process in the background or
// stopped, or output held with Ctrl-S) makes the next one draw everything again, after the
// bytes still queued for the terminal are thrown away. Only a frame with text after it (a
// report) and the last frame are waited for; the last one, when the terminal took too little
// of it, is drawn whole once more with nothing queued before it, so that a slow terminal is
// left with the final screen.
//
// Without a thread (the system gives none), the run's own thread sends each frame as it is
// handed over, waiting for the terminal as it takes it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/terminal_geometry.h"
#include "display/standard_output.h"
#include "host/terminal.h"
#include "screen/renderer.h"
#include "screen/text_console.h"

namespace quenlo {

// What the writer sends next.
struct Frame {
    ScreenCells cells{};
    TerminalSize area;
    // The terminal set up again and erased first, every cell drawn: at the start, and after a
    // resize or a resume, when the terminal no longer shows what was drawn.
    bool setup = false;
    bool bell = false;
    // Every fallback report so far, in the bytes first written: after a report, frames keep
    // the cursor where the reports left it, and a full redraw writes them again.
    std::string reports;
    std::string after;    // written right after the frame: a report, or the restore
    std::string restore;  // the restore bytes for a stop or an interrupt after this frame
    bool last = false;    // the writer ends after this one
};

// Whether the one who hands a frame over goes on at once or waits until the frame is sent.
enum class Handover { GoOn, WaitUntilSent };

class FrameWriter {
  public:
    // `queue`: where the terminal's queued output can be thrown away; null where it has none.
    FrameWriter(StandardOutput& output, FrameDelivery& delivery, OutputQueue* queue,
                Colours colours);
    // A writer still running is stopped.
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Starts the writer's thread; without one, frames are sent on the caller's thread.
    void start();
    // Hands `frame` to the writer in place of one it has not taken yet (whose setup and bell
    // go out with this one); returns at once, or once it is sent.
    void publish(Frame frame, Handover handover);
    // Hands over the last frame and returns once it is sent and the writer has ended.
    void finish(Frame last);

  private:
    // How a frame is written: only the cells that changed, or after a setup with every cell
    // drawn; with its bell, or without one.
    enum class Drawing { Changes, SetUpAndAll };
    enum class Bell { Rung, Silent };

    void loop();
    void send(const Frame& frame);  // on the writer's thread
    // Writes the frame; true when all of it was taken.
    bool write(const Frame& frame, Drawing drawing, Bell bell);
    // The output still queued for the terminal thrown away; false where there is none to.
    bool discardQueued();

    StandardOutput& output_;
    FrameDelivery& delivery_;
    OutputQueue* const queue_;
    const Colours colours_;

    std::mutex mutex_;
    std::condition_variable wake_;  // the writer: a frame is pending, or it is to stop
    std::condition_variable sent_;  // the run: the writer is done with a frame
    std::optional<Frame> pending_;
    std::uint64_t published_ = 0;  // frames handed over so far
    std::uint64_t handled_ = 0;    // the last of them the writer is done with
    bool stop_ = false;

    // The writer's own: the screen the terminal was last sent, and whether it shows something
    // else now, so that the next frame draws everything.
    ScreenCells shown_{};
    bool lost_ = false;
    std::thread thread_;
};

}  // namespace quenlo
