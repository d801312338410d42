// SPDX-License-Identifier: MIT
// A terminal for in-process runs: standard output and standard error recorded, the terminal
// questions answered as configured (not a terminal unless a test says otherwise), a clock
// that moves on by a second at every look, so that every refresh may send a frame. Events
// (an interrupt) can be made to arrive once a condition holds, and standard output to
// fail after a number of bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "host/terminal.h"

namespace quenlo::test {

class RecordingTerminal : public StandardStreams, public TerminalControl {
  public:
    // What a run is given: this terminal's streams and control, no colour, and the clock.
    Terminal terminal() {
        return Terminal{*this, *this, nullptr, false, [this] { return tick(); }};
    }

    void setTerminals(bool stdinIsTerminal, bool stdoutIsTerminal, bool stderrIsTerminal = false) {
        stdinTerminal_ = stdinIsTerminal;
        stdoutTerminal_ = stdoutIsTerminal;
        stderrTerminal_ = stderrIsTerminal;
    }
    // An interrupt asking for `status` arrives once `when` holds (asked at every look at the
    // events), and stays.
    void interruptWhen(std::function<bool()> when, int status) {
        interruptWhen_ = std::move(when);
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
    // Standard error was written only after the last byte of standard output.
    bool errorsAfterOutput() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return !errors_.empty() && firstErrorAt_ == output_.size();
    }
    int keyWaits() const { return keyWaits_; }
    // Writes tried after one had failed.
    int writesAfterFailure() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return writesAfterFailure_;
    }

    bool stdoutIsTerminal() override { return stdoutTerminal_; }
    bool stdinIsTerminal() override { return stdinTerminal_; }
    bool stderrIsTerminal() override { return stderrTerminal_; }
    OutputResult writeStdout(std::string_view bytes) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (failed_) ++writesAfterFailure_;
        if (outputLeft_) {
            const std::size_t taken = std::min(*outputLeft_, bytes.size());
            output_.append(bytes.substr(0, taken));
            *outputLeft_ -= taken;
            if (taken < bytes.size()) {
                failed_ = true;
                return failure_;
            }
            return {};
        }
        output_.append(bytes);
        return {};
    }
    void writeStderr(std::string_view bytes) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (errors_.empty()) firstErrorAt_ = output_.size();
        errors_.append(bytes);
    }
    TerminalSize size() override { return {}; }
    void waitForKey() override { ++keyWaits_; }
    void beginLive() override {}
    void endLive() override {}
    void setRestore(std::string_view) override {}
    bool discardQueuedOutput() override { return false; }
    void setInterruptHandling(InterruptHandling) override {}
    TerminalEvents takeEvents() override {
        TerminalEvents events;
        if (!interrupted_ && interruptWhen_) interrupted_ = interruptWhen_();
        if (interrupted_) events.interruptStatus = interruptStatus_;
        return events;
    }
    std::thread startThread(std::function<void()> body) override {
        return std::thread(std::move(body));
    }

  private:
    std::uint64_t tick() { return clock_ += 1000; }

    mutable std::mutex mutex_;  // the display's writer thread writes standard output
    std::string output_;
    bool failed_ = false;
    int writesAfterFailure_ = 0;
    std::optional<std::size_t> outputLeft_;
    OutputResult failure_;
    std::string errors_;
    std::size_t firstErrorAt_ = 0;  // the bytes of standard output before the first error
    bool stdinTerminal_ = false;
    bool stdoutTerminal_ = false;
    bool stderrTerminal_ = false;
    int keyWaits_ = 0;
    std::function<bool()> interruptWhen_;
    bool interrupted_ = false;
    int interruptStatus_ = 0;
    std::uint64_t clock_ = 0;
};

}  // namespace quenlo::test
