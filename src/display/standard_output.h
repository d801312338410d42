// SPDX-License-Identifier: MIT
// Standard output as the run writes it, from any thread: every write of the run goes through
// here, and once one failed nothing more is written there. The failure is kept for the exit
// status and its line on standard error.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "base/error.h"
#include "host/terminal.h"

namespace quenlo {

// The codes of a failing standard output: a full device, any other failure.
inline constexpr ErrorCode kOutputFullCode = codes::kDiskFull;
inline constexpr ErrorCode kOutputFailedCode = codes::kDeviceIoError;

class StandardOutput {
  public:
    explicit StandardOutput(StandardStreams& streams) : streams_(streams) {}

    // Writes all of `bytes`; false when this write or one before it failed, or when the
    // terminal did not take all of them (withheld: no failure).
    bool write(std::string_view bytes);
    // 0 while standard output took every byte; once a write failed, 61 (a full device) or 57.
    ErrorCode failureCode() const;
    // The host's own text for that failure.
    std::string failureReason() const;

  private:
    StandardStreams& streams_;
    mutable std::mutex mutex_;
    OutputResult failure_;
};

}  // namespace quenlo
