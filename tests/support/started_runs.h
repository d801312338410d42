// SPDX-License-Identifier: MIT
// Runs of the built program started side by side: each waits at a gate until the test opens
// it, so that they start together, and its standard output is collected when it is waited
// for.
#pragma once

#include <string>
#include <vector>

#include "support/test_support.h"

namespace quenlo::test {

// Held shut until `open`: every run started behind it begins then.
class StartGate {
  public:
    StartGate();
    ~StartGate();
    StartGate(const StartGate&) = delete;
    StartGate& operator=(const StartGate&) = delete;
    void open();

  private:
    friend class StartedRun;
    int fds_[2] = {-1, -1};
};

// The built quenlo with `args` (each one a separate word) in `directory`, standard input
// from /dev/null, started behind `gate`.
class StartedRun {
  public:
    StartedRun(const std::vector<std::string>& args, const std::string& directory, StartGate& gate);
    ~StartedRun();
    StartedRun(const StartedRun&) = delete;
    StartedRun& operator=(const StartedRun&) = delete;
    // Opens the gate if it is still shut, then waits for the end of the run: its exit status
    // and standard output.
    RunResult finish();

  private:
    StartGate& gate_;
    int pid_ = -1;
    int output_ = -1;
};

}  // namespace quenlo::test
