// Standard output for the few texts printed before (and instead of) a run.
#pragma once

#include <string_view>

namespace quenlo {

struct PosixCalls;

// Writes all of `bytes` to standard output; false when the system refused part of them.
bool writeStandardOutput(std::string_view bytes);
// The same through `calls` on a POSIX host, in tests that script the system's answers.
bool writeStandardOutput(std::string_view bytes, const PosixCalls& calls);

}  // namespace quenlo
