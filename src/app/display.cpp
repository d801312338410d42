#include "app/display.h"

#include <system_error>
#include <utility>
#include <vector>

#include "screen/cp437.h"

namespace quenlo {

namespace {

// At most about 30 frames a second.
constexpr std::uint64_t kFrameIntervalMillis = 33;

// The codes of a failing standard output: a full device, any other failure.
constexpr ErrorCode kOutputFullCode = 61;
constexpr ErrorCode kOutputFailedCode = 57;

// Saves and restores the terminal cursor (and its attributes) around a frame.
constexpr std::string_view kSaveCursor =
    "\x1b"
    "7";
constexpr std::string_view kRestoreCursor =
    "\x1b"
    "8";

// The dump on a terminal: carriage return and line feed, whatever the terminal's output
// modes.
std::string withCarriageReturns(std::string_view dump) {
    std::string out;
    out.reserve(dump.size() + 25);
    for (char c : dump) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

Display::Display(Terminal& terminal, const TextConsole& console)
    : terminal_(terminal), console_(console) {}

Display::~Display() {
    if (!writer_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopWriter_ = true;
    }
    wake_.notify_one();
    writer_.join();
    terminal_.endLive();
}

void Display::start() {
    if (started_) return;
    started_ = true;
    live_ = terminal_.stdoutIsTerminal();
    if (!live_) return;
    if (terminal_.showsCellsOnly()) {
        // Nothing is drawn during the run: the screen is put there as cells at the end.
        live_ = false;
        cells_ = true;
        return;
    }
    size_ = terminal_.terminalSize();
    color_ = terminal_.colorWanted();
    terminal_.beginLive();
    try {
        writer_ = terminal_.startThread([this] { writerLoop(); });
    } catch (const std::system_error&) {
        // No thread to draw with: the screen is written as text at the end instead.
        terminal_.endLive();
        live_ = false;
        return;
    }
    setupWanted_ = true;
    publish(snapshot(), false);
}

void Display::refresh() {
    if (!started_ || finished_) return;
    pollEvents();
    if (!live_ && !bellWanted_ && pendingBells_ == 0) return;
    const std::uint64_t now = terminal_.monotonicMillis();
    if (lastMillis_ && now - *lastMillis_ < kFrameIntervalMillis) return;
    lastMillis_ = now;
    if (live_) {
        publish(snapshot(), false);
    } else if (cells_) {
        // A terminal rings as the bell sounds, holding up the writer: once per frame time.
        bellWanted_ = false;
        write("\a");
    } else {
        flushBells();
    }
}

void Display::bell() {
    if (live_ || cells_) {
        bellWanted_ = true;
    } else {
        ++pendingBells_;
    }
}

void Display::report(std::string_view text) {
    start();
    if (cells_ && !finished_) {
        // Written from the model's cursor, the first report after the screen as it stands.
        showCells();
        if (reports_.empty()) {
            terminal_.placeCursor({console_.row(), console_.column()}, console_.attribute());
        }
        reports_ += text;
        write(text);
        return;
    }
    if (!live_ || finished_) {
        flushBells();
        write(text);
        return;
    }
    pollEvents();
    Frame frame = snapshot();
    // The first report starts at the model's cursor; a later one goes on where the one
    // before it ended, as text on a stream does.
    std::string bytes;
    if (reports_.empty()) bytes += cursorTo(console_.row(), console_.column(), area());
    bytes += attributeSequence(console_.attribute(), color_);
    bytes += text;
    frame.after = bytes;
    reports_ += bytes;
    frame.restore = restoreBytes();
    publish(std::move(frame), true);
}

void Display::finish() {
    if (finished_) return;
    start();
    pollEvents();
    finished_ = true;
    if (cells_) {
        // After a report the cursor stays where its text ended.
        showCells();
        if (reports_.empty()) {
            terminal_.placeCursor({console_.row(), console_.column()}, console_.attribute());
        }
        terminal_.endLive();
        return;
    }
    if (!live_) {
        flushBells();
        write(screenDump(console_.cells()));
        return;
    }
    Frame frame = snapshot();
    frame.last = true;
    frame.restore.clear();  // this frame hands the terminal back itself
    if (allTextInside(console_.cells(), area())) {
        frame.after = restoreBytes();
    } else {
        // Part of the final screen lies outside the terminal, and a failure must never be
        // invisible: the terminal handed back with the cursor on its last row, then the
        // screen as text from a fresh line.
        frame.after = terminalRestoreAt(kScreenRows, 1, area()) + "\r\n" +
                      withCarriageReturns(screenDump(console_.cells()));
    }
    // The writer ends after this frame: joining it waits until the frame is sent.
    publish(std::move(frame), false);
    writer_.join();
    terminal_.endLive();
}

int Display::interruptStatus() {
    pollEvents();
    return interruptStatus_;
}

ErrorCode Display::outputFailure() {
    const std::lock_guard<std::mutex> lock(mutex_);
    switch (failure_.outcome) {
        case OutputOutcome::Written:
            return 0;
        case OutputOutcome::Full:
            return kOutputFullCode;
        case OutputOutcome::Failed:
        default:
            return kOutputFailedCode;
    }
}

std::string Display::outputFailureReason() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return failure_.reason;
}

void Display::pollEvents() {
    const TerminalEvents events = terminal_.takeEvents();
    if (interruptStatus_ == 0) interruptStatus_ = events.interruptStatus;
    if (!live_ || (!events.resized && !events.resumed)) return;
    // The terminal no longer shows what was drawn: set it up again and draw everything.
    size_ = terminal_.terminalSize();
    setupWanted_ = true;
}

Display::Frame Display::snapshot() {
    Frame frame;
    frame.cells = console_.cells();
    frame.area = area();
    frame.setup = setupWanted_;
    frame.bell = bellWanted_;
    frame.reports = reports_;
    frame.restore = restoreBytes();
    setupWanted_ = false;
    bellWanted_ = false;
    return frame;
}

void Display::publish(Frame frame, bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (pending_) {
        // The writer has not taken the frame before this one: it is dropped, but a setup or
        // a bell it was to send goes out with this one. (A frame with text after it, a
        // report or the last one, is always waited for, so none is ever dropped.)
        frame.setup = frame.setup || pending_->setup;
        frame.bell = frame.bell || pending_->bell;
    }
    pending_ = std::move(frame);
    const std::uint64_t serial = ++published_;
    lock.unlock();
    wake_.notify_one();
    if (!wait) return;
    lock.lock();
    sent_.wait(lock, [&] { return handled_ >= serial; });
}

void Display::writerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_.has_value() || stopWriter_; });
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

void Display::send(const Frame& frame) {
    std::string bytes;
    if (frame.setup) bytes += terminalSetup();
    if (frame.bell) bytes += '\a';
    // Every cell is drawn after a setup, which the first frame always has.
    const std::string cells =
        renderFrame(frame.setup ? nullptr : &shown_, frame.cells, frame.area, color_);
    if (frame.setup) {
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
    if (!bytes.empty() && !write(bytes)) return;
    shown_ = frame.cells;
    terminal_.setRestore(frame.restore);
}

bool Display::write(std::string_view bytes) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (failure_.outcome != OutputOutcome::Written) return false;
    }
    OutputResult result = terminal_.writeStdout(bytes);
    if (result.outcome == OutputOutcome::Written) return true;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (failure_.outcome == OutputOutcome::Written) failure_ = std::move(result);
    return false;
}

void Display::showCells() {
    const ScreenCells& cells = console_.cells();
    if (cellsShown_ && *cellsShown_ == cells) return;
    std::vector<ConsoleCell> shown(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        shown[i].character = static_cast<char16_t>(cp437ToCodePoint(cells[i].ch));
        shown[i].attribute = cells[i].attr;
    }
    terminal_.showCells(shown);
    cellsShown_ = cells;
}

void Display::flushBells() {
    if (pendingBells_ == 0) return;
    write(std::string(pendingBells_, '\a'));
    pendingBells_ = 0;
}

std::string Display::restoreBytes() const {
    if (!reports_.empty()) return terminalRestore();
    return terminalRestoreAt(console_.row(), console_.column(), area());
}

}  // namespace quenlo
