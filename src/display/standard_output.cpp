// SPDX-License-Identifier: MIT
#include "display/standard_output.h"

#include <utility>

namespace quenlo {

bool StandardOutput::write(std::string_view bytes) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (failure_.outcome != OutputOutcome::Written) return false;
    }
    // Written without the lock, so failureCode() can answer while this blocks; writes from two
    // threads may therefore overlap here.
    OutputResult result = streams_.writeStdout(bytes);
    if (result.outcome == OutputOutcome::Written) return true;
    // Nothing is recorded, so the next write is tried again.
    if (result.outcome == OutputOutcome::Withheld) return false;
    const std::lock_guard<std::mutex> lock(mutex_);
    // Overlapping writes can both fail; the first to get here is kept, so code and reason describe
    // the same failure.
    if (failure_.outcome == OutputOutcome::Written) failure_ = std::move(result);
    return false;
}

ErrorCode StandardOutput::failureCode() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    switch (failure_.outcome) {
        case OutputOutcome::Written:
        // Withheld output leaves the exit status alone.
        case OutputOutcome::Withheld:
            return 0;
        case OutputOutcome::Full:
            return kOutputFullCode;
        case OutputOutcome::Failed:
        default:
            return kOutputFailedCode;
    }
}

std::string StandardOutput::failureReason() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return failure_.reason;
}

}  // namespace quenlo
