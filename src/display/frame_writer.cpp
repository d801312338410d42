// SPDX-License-Identifier: MIT
#include "display/frame_writer.h"

#include <system_error>
#include <utility>

#include "screen/renderer.h"

namespace quenlo {

namespace {

// Saves and restores the terminal cursor (and its attributes) around a frame.
constexpr std::string_view kSaveCursor =
    "\x1b"
    "7";
constexpr std::string_view kRestoreCursor =
    "\x1b"
    "8";

}  // namespace

FrameWriter::FrameWriter(StandardOutput& output, FrameDelivery& delivery, OutputQueue* queue,
                         Colours colours)
    : output_(output), delivery_(delivery), queue_(queue), colours_(colours) {}

FrameWriter::~FrameWriter() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void FrameWriter::start() {
    try {
        thread_ = delivery_.startThread([this] { loop(); });
    } catch (const std::system_error&) {
        // No thread to draw with: the frames are sent as they come.
    }
}

void FrameWriter::publish(Frame frame, Handover handover) {
    if (!thread_.joinable()) {
        send(frame);
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (pending_) {
        // A frame with text after it (a report, the last one) is always waited for, so the
        // one dropped here has none.
        frame.setup = frame.setup || pending_->setup;
        frame.bell = frame.bell || pending_->bell;
    }
    pending_ = std::move(frame);
    const std::uint64_t serial = ++published_;
    lock.unlock();
    wake_.notify_one();
    if (handover == Handover::GoOn) return;
    lock.lock();
    sent_.wait(lock, [&] { return handled_ >= serial; });
}

void FrameWriter::finish(Frame last) {
    last.last = true;
    // The screen the user is left with waits for a terminal held with Ctrl-S, as any
    // program's output does: the run's files are all written by now.
    delivery_.waitForHeldOutput();
    // The writer ends after this frame: joining it waits until the frame is sent.
    const bool threaded = thread_.joinable();
    publish(std::move(last), Handover::GoOn);
    if (threaded) thread_.join();
}

void FrameWriter::loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_.has_value() || stop_; });
        if (!pending_) return;
        const Frame frame = std::move(*pending_);
        pending_.reset();
        const std::uint64_t serial = published_;
        lock.unlock();
        send(frame);
        lock.lock();
        handled_ = serial;
        sent_.notify_all();
        if (frame.last) return;
    }
}

void FrameWriter::send(const Frame& frame) {
    // An interrupt or a stop while the frame is on its way hands the terminal back from what
    // the frame draws: the restore bytes are the terminal's before the frame's own (the first
    // frame's setup hides the cursor). The last frame, which hands the terminal back itself,
    // keeps the earlier ones until it is out.
    if (!frame.restore.empty()) delivery_.setRestore(frame.restore);
    // After a frame that did not reach the terminal in full, everything is drawn again: the
    // frames still on their way to it are out of date and need not go first.
    if (lost_) discardQueued();
    bool taken = write(frame, frame.setup || lost_ ? Drawing::SetUpAndAll : Drawing::Changes,
                       frame.bell ? Bell::Rung : Bell::Silent);
    // The last frame is the screen the user is left with: when a slow terminal took too
    // little of it, it is drawn whole once more with nothing queued before it (its bell, if
    // any, has gone out or been thrown away: one bell per frame).
    if (!taken && frame.last && discardQueued()) {
        taken = write(frame, Drawing::SetUpAndAll, Bell::Silent);
    }
    // What the terminal shows now is not known, once a frame did not reach it in full.
    lost_ = !taken;
    if (!taken) return;
    shown_ = frame.cells;
    if (frame.restore.empty()) delivery_.setRestore({});
}

bool FrameWriter::discardQueued() {
    return queue_ != nullptr && queue_->discard();
}

bool FrameWriter::write(const Frame& frame, Drawing drawing, Bell bell) {
    const bool setup = drawing == Drawing::SetUpAndAll;
    std::string bytes;
    if (setup) bytes += terminalSetup();
    if (bell == Bell::Rung) bytes += '\a';
    // Every cell is drawn after a setup, which the first frame always has.
    const std::string cells =
        renderFrame(setup ? nullptr : &shown_, frame.cells, frame.area, colours_);
    if (setup) {
        bytes += cells;
        bytes += frame.reports;
    } else if (!frame.reports.empty() && !cells.empty()) {
        bytes += kSaveCursor;
        bytes += cells;
        bytes += kRestoreCursor;
    } else {
        bytes += cells;
    }
    bytes += frame.after;
    return bytes.empty() || output_.write(bytes);
}

}  // namespace quenlo
