// SPDX-License-Identifier: MIT
// System calls whose answers a test scripts: the POSIX host's table of calls (posix_calls.h)
// pointed at functions that give the scripted answers in order and then make the real call.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "host/posix/calls.h"

namespace quenlo::test {

enum class Call { Open, Read, Pread, Write, Ftruncate, Close, Flock, Poll };

// One answer: the call fails with `error` (an errno value) without reaching the system; or,
// with `error` 0, the real call is made with its byte count cut to `limit` when that is set
// (`Answer{}`: the real call as it was asked for).
struct Answer {
    int error = 0;
    std::optional<std::size_t> limit;
};

inline Answer failWith(int error) {
    return Answer{error, std::nullopt};
}
inline Answer onlyBytes(std::size_t limit) {
    return Answer{0, limit};
}

// While one lives, its table answers the calls. One at a time.
class ScriptedCalls {
  public:
    ScriptedCalls();
    ~ScriptedCalls();
    ScriptedCalls(const ScriptedCalls&) = delete;
    ScriptedCalls& operator=(const ScriptedCalls&) = delete;

    // The next calls of `call` get `answers`, one each, before the real calls again.
    void script(Call call, std::vector<Answer> answers);
    // As script, with no real calls after: one call of `call` more than scripted throws
    // std::logic_error out of the call, so that a retry loop that should have stopped fails
    // its test instead of running on for ever.
    void scriptOnly(Call call, std::vector<Answer> answers);
    // How many times `call` was made since this script began.
    int count(Call call) const;
    const PosixCalls& table() const;

    // For the table's functions: the answer to this call of `call`, counted.
    std::optional<Answer> next(Call call);

  private:
    std::map<Call, std::deque<Answer>> answers_;
    std::map<Call, int> counts_;
    std::map<Call, bool> only_;
};

}  // namespace quenlo::test
