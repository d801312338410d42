// A terminal for in-process runs: standard output and standard error recorded, the terminal
// questions answered as configured (not a terminal unless a test says otherwise), a clock
// that moves on by a second at every look, so that every refresh may send a frame. Events
// (an interrupt, a resize) can be made to arrive at a chosen look, and standard output to
// fail after a number of bytes.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "host/terminal.h"

namespace quenlo::test {

class RecordingTerminal : public Terminal {
  public:
    void setTerminals(bool stdinIsTerminal, bool stdoutIsTerminal, bool stderrIsTerminal = false) {
        stdinTerminal_ = stdinIsTerminal;
        stdoutTerminal_ = stdoutIsTerminal;
        stderrTerminal_ = stderrIsTerminal;
    }
    // The `nth` look at the events (counted from 1) finds an interrupt asking for `status`.
    void interruptAt(int nth, int status) {
        interruptLook_ = nth;
        interruptStatus_ = status;
    }
    // Standard output takes `bytes` more bytes, then every write fails with `outcome`.
    void failOutputAfter(std::size_t bytes, OutputOutcome outcome, std::string reason) {
        outputLeft_ = bytes;
        failure_ = {outcome, std::move(reason)};
    }
    std::string output() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return output_;
    }
    const std::string& errors() const { return errors_; }
    int keyWaits() const { return keyWaits_; }
    int looks() const { return looks_; }
    int writes() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return writes_;
    }

    bool stdoutIsTerminal() override { return stdoutTerminal_; }
    bool stdinIsTerminal() override { return stdinTerminal_; }
    bool stderrIsTerminal() override { return stderrTerminal_; }
    OutputResult writeStdout(std::string_view bytes) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++writes_;
        if (outputLeft_) {
            const std::size_t taken = std::min(*outputLeft_, bytes.size());
            output_.append(bytes.substr(0, taken));
            *outputLeft_ -= taken;
            if (taken < bytes.size()) return failure_;
            return {};
        }
        output_.append(bytes);
        return {};
    }
    void writeStderr(std::string_view bytes) override { errors_.append(bytes); }
    TerminalSize terminalSize() override { return {}; }
    void waitForKey() override { ++keyWaits_; }
    void beginLive() override {}
    void endLive() override {}
    void setRestore(std::string_view) override {}
    void setInterruptHandling(InterruptHandling) override {}
    TerminalEvents takeEvents() override {
        TerminalEvents events;
        if (++looks_ >= interruptLook_ && interruptLook_ > 0) {
            events.interruptStatus = interruptStatus_;
        }
        return events;
    }
    std::uint64_t monotonicMillis() override { return clock_ += 1000; }
    bool colorWanted() override { return false; }

  private:
    mutable std::mutex mutex_;  // the display's writer thread writes standard output
    std::string output_;
    int writes_ = 0;
    std::optional<std::size_t> outputLeft_;
    OutputResult failure_;
    std::string errors_;
    bool stdinTerminal_ = false;
    bool stdoutTerminal_ = false;
    bool stderrTerminal_ = false;
    int keyWaits_ = 0;
    int looks_ = 0;
    int interruptLook_ = 0;
    int interruptStatus_ = 0;
    std::uint64_t clock_ = 0;
};

}  // namespace quenlo::test
