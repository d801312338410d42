#include "app/display.h"

namespace quenlo {

namespace {

// At most about 30 frames a second: the display must never slow the conversion down.
constexpr std::uint64_t kFrameIntervalMillis = 33;

// Saves and restores the terminal cursor (and its attributes) around a frame.
constexpr std::string_view kSaveCursor =
    "\x1b"
    "7";
constexpr std::string_view kRestoreCursor =
    "\x1b"
    "8";

}  // namespace

Display::Display(Terminal& terminal, const TextConsole& console)
    : terminal_(terminal), console_(console) {}

void Display::start() {
    if (started_) return;
    started_ = true;
    live_ = terminal_.stdoutIsTerminal();
    if (!live_) return;
    size_ = terminal_.terminalSize();
    color_ = terminal_.colorWanted();
    terminal_.writeStdout(terminalSetup());
    updateInterruptRestore();
}

void Display::refresh() {
    if (!started_ || !live_ || finished_) return;
    const std::uint64_t now = terminal_.monotonicMillis();
    if (haveFrame_ && now - lastFrameMillis_ < kFrameIntervalMillis) return;
    const std::string bytes = frameBytes(now);
    if (!bytes.empty()) terminal_.writeStdout(bytes);
    updateInterruptRestore();
}

void Display::bell() {
    terminal_.writeStdout("\a");
}

void Display::report(std::string_view text) {
    start();
    if (!live_ || finished_) {
        terminal_.writeStdout(text);
        return;
    }
    std::string bytes = frameBytes(terminal_.monotonicMillis());
    // The first report starts at the model's cursor; a later one goes on where the one
    // before it ended, as text on a stream does.
    if (!reportWritten_) bytes += cursorTo(console_.row(), console_.column(), area());
    bytes += attributeSequence(console_.attribute(), color_);
    bytes += text;
    terminal_.writeStdout(bytes);
    reportWritten_ = true;
    updateInterruptRestore();
}

void Display::finish() {
    if (finished_) return;
    start();
    finished_ = true;
    if (!live_) {
        terminal_.writeStdout(screenDump(console_.cells()));
        return;
    }
    terminal_.writeStdout(frameBytes(terminal_.monotonicMillis()) + restoreBytes());
    terminal_.setInterruptRestore("");
    interruptRestore_.clear();
}

std::string Display::frameBytes(std::uint64_t now) {
    std::string bytes =
        renderFrame(haveFrame_ ? &shown_ : nullptr, console_.cells(), area(), color_);
    shown_ = console_.cells();
    haveFrame_ = true;
    lastFrameMillis_ = now;
    if (reportWritten_ && !bytes.empty()) {
        bytes.insert(0, kSaveCursor);
        bytes += kRestoreCursor;
    }
    return bytes;
}

std::string Display::restoreBytes() const {
    if (reportWritten_) return terminalRestore();
    return terminalRestoreAt(console_.row(), console_.column(), area());
}

void Display::updateInterruptRestore() {
    std::string bytes = restoreBytes();
    if (bytes == interruptRestore_) return;
    terminal_.setInterruptRestore(bytes);
    interruptRestore_ = std::move(bytes);
}

}  // namespace quenlo
