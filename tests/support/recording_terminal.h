// A terminal for in-process runs: standard output recorded, the terminal questions answered
// as configured (not a terminal unless a test says otherwise), a clock that moves on by a
// second at every look, so that every refresh may send a frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/terminal.h"

namespace quenlo::test {

class RecordingTerminal : public Terminal {
  public:
    void setTerminals(bool stdinIsTerminal, bool stdoutIsTerminal) {
        stdinTerminal_ = stdinIsTerminal;
        stdoutTerminal_ = stdoutIsTerminal;
    }
    const std::string& output() const { return output_; }
    int keyWaits() const { return keyWaits_; }

    bool stdoutIsTerminal() override { return stdoutTerminal_; }
    bool stdinIsTerminal() override { return stdinTerminal_; }
    void writeStdout(std::string_view bytes) override { output_.append(bytes); }
    TerminalSize terminalSize() override { return {}; }
    void waitForKey() override { ++keyWaits_; }
    void setInterruptRestore(std::string_view) override {}
    std::uint64_t monotonicMillis() override { return clock_ += 1000; }
    bool colorWanted() override { return false; }

  private:
    std::string output_;
    bool stdinTerminal_ = false;
    bool stdoutTerminal_ = false;
    int keyWaits_ = 0;
    std::uint64_t clock_ = 0;
};

}  // namespace quenlo::test
