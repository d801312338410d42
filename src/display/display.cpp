// SPDX-License-Identifier: MIT
#include "display/display.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "screen/glyphs.h"
#include "screen/renderer.h"

namespace quenlo {

namespace {

// At most about 30 frames a second.
constexpr std::uint64_t kFrameIntervalMillis = 33;

// The colours of live output: sent unless the user asked for none.
Colours coloursOf(const Terminal& terminal) {
    return terminal.colour ? Colours::Sent : Colours::Omitted;
}

// The dump on a terminal: carriage return and line feed, whatever the terminal's output
// modes.
std::string withCarriageReturns(std::string_view dump) {
    std::string out;
    out.reserve(dump.size() + kScreenRows);
    for (char c : dump) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

Display::Display(const Terminal& terminal, StandardOutput& output, const TextConsole& console)
    : terminal_(terminal), output_(output), console_(console) {}

Display::~Display() {
    if (!writer_) return;
    writer_.reset();
    terminal_.live.endLive();
}

void Display::start() {
    if (started_) return;
    started_ = true;
    if (!terminal_.streams.stdoutIsDrawable()) return;
    if (terminal_.cells != nullptr) {
        // Nothing is drawn during the run: the screen is put there as cells at the end.
        showing_ = Showing::Cells;
        return;
    }
    startLive();
}

void Display::startLive() {
    size_ = terminal_.live.size();
    terminal_.live.beginLive();
    writer_ = std::make_unique<FrameWriter>(output_, terminal_.delivery, terminal_.queue,
                                            coloursOf(terminal_));
    writer_->start();
    showing_ = Showing::Live;
    setupWanted_ = true;
    writer_->publish(snapshot(), Handover::GoOn);
}

void Display::refresh() {
    if (!started_ || finished_) return;
    if (showing_ != Showing::Live && !bellWanted_ && pendingBells_ == 0) return;
    const std::uint64_t now = terminal_.clock();
    if (lastMillis_ && now - *lastMillis_ < kFrameIntervalMillis) return;
    lastMillis_ = now;
    switch (showing_) {
        case Showing::Live:
            writer_->publish(snapshot(), Handover::GoOn);
            break;
        case Showing::Cells:
            // A console rings as the bell sounds, holding up the run: once per frame time.
            bellWanted_ = false;
            output_.write("\a");
            break;
        case Showing::Dump:
            flushBells();
            break;
    }
}

void Display::redrawAll() {
    if (showing_ != Showing::Live) return;
    size_ = terminal_.live.size();
    setupWanted_ = true;
}

void Display::bell() {
    if (showing_ == Showing::Dump) {
        ++pendingBells_;
    } else {
        bellWanted_ = true;
    }
}

void Display::report(std::string_view text) {
    start();
    if (finished_ || showing_ == Showing::Dump) {
        flushBells();
        output_.write(text);
    } else if (showing_ == Showing::Cells) {
        reportOnCells(text);
    } else {
        reportLive(text);
    }
}

void Display::reportOnCells(std::string_view text) {
    // Written from the model's cursor, the first report after the screen as it stands.
    showCells();
    placeCellCursor();
    reports_ += text;
    output_.write(text);
}

void Display::reportLive(std::string_view text) {
    Frame frame = snapshot();
    // The first report starts at the model's cursor; a later one goes on where the one
    // before it ended, as text on a stream does.
    std::string bytes;
    if (reports_.empty()) bytes += cursorTo(console_.row(), console_.column(), size_);
    bytes += attributeSequence(console_.attribute(), coloursOf(terminal_));
    bytes += text;
    frame.after = bytes;
    reports_ += bytes;
    frame.restore = restoreBytes();
    writer_->publish(std::move(frame), Handover::WaitUntilSent);
}

void Display::finish(std::optional<CellPlace> handBackAt) {
    if (finished_) return;
    start();
    finished_ = true;
    handBackAt_ = handBackAt;
    switch (showing_) {
        case Showing::Live:
            finishLive();
            break;
        case Showing::Cells:
            // After a report the cursor stays where its text ended.
            showCells();
            placeCellCursor();
            terminal_.live.endLive();
            break;
        case Showing::Dump:
            flushBells();
            output_.write(screenDump(console_.cells()));
            break;
    }
}

void Display::finishLive() {
    Frame frame = snapshot();
    frame.restore.clear();  // this frame hands the terminal back itself
    if (allTextInside(console_.cells(), size_)) {
        frame.after = restoreBytes();
    } else {
        // Part of the final screen lies outside the terminal, and a failure must never be
        // invisible: the terminal handed back with the cursor on its last row, then the
        // screen as text from a fresh line, the cursor taken back up to its place in that
        // text when the terminal shows it.
        frame.after = terminalRestoreAt(std::min(size_.rows, kScreenRows), 1, size_) + "\r\n" +
                      withCarriageReturns(screenDump(console_.cells())) + backUpInDump();
    }
    writer_->finish(std::move(frame));
    writer_.reset();
    terminal_.live.endLive();
}

std::string Display::backUpInDump() const {
    if (!handBackAt_ || !reports_.empty()) return {};
    // After the dump the cursor stands on the terminal's last row, the line below the dump's
    // last one: the place's row is that many rows up.
    const int up = kScreenRows + 1 - handBackAt_->row;
    if (up <= 0 || up >= size_.rows) return {};
    return cursorTo(size_.rows - up, handBackAt_->column, size_);
}

Frame Display::snapshot() {
    Frame frame;
    frame.cells = console_.cells();
    frame.area = size_;
    frame.setup = setupWanted_;
    frame.bell = bellWanted_;
    frame.reports = reports_;
    frame.restore = restoreBytes();
    setupWanted_ = false;
    bellWanted_ = false;
    return frame;
}

void Display::showCells() {
    const ScreenCells& cells = console_.cells();
    if (cellsShown_ && *cellsShown_ == cells) return;
    std::vector<ConsoleCell> shown(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        shown[i].character = static_cast<char16_t>(glyphCodePoint(cells[i].ch));
        shown[i].attribute = cells[i].attr;
    }
    terminal_.cells->showCells(shown);
    cellsShown_ = cells;
}

void Display::placeCellCursor() {
    if (!reports_.empty()) return;
    terminal_.cells->placeCursor(handBackPlace(), console_.attribute());
}

CellPlace Display::handBackPlace() const {
    return handBackAt_ ? *handBackAt_ : CellPlace{console_.row(), console_.column()};
}

void Display::flushBells() {
    if (pendingBells_ == 0) return;
    output_.write(std::string(pendingBells_, '\a'));
    pendingBells_ = 0;
}

std::string Display::restoreBytes() const {
    if (!reports_.empty()) return terminalRestore();
    const CellPlace at = handBackPlace();
    return terminalRestoreAt(at.row, at.column, size_);
}

}  // namespace quenlo
