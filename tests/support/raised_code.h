// SPDX-License-Identifier: MIT
// The code an operation raises, for tests of failures.
#pragma once

#include <optional>

#include "base/error.h"

namespace quenlo::test {

// Runs `operation`; the code it raised, or 0 when it returned.
template <class Operation>
ErrorCode raisedCode(Operation&& operation) {
    try {
        operation();
    } catch (const QuenloError& failure) {
        return failure.code();
    }
    return 0;
}

// Runs `operation`; the failure it raised, or nothing when it returned.
template <class Operation>
std::optional<QuenloError> raisedFailure(Operation&& operation) {
    try {
        operation();
    } catch (const QuenloError& failure) {
        return failure;
    }
    return std::nullopt;
}

}  // namespace quenlo::test
