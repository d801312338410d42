// Standard output for the few texts printed before (and instead of) a run.
#pragma once

#include <string_view>

#include "host/posix_calls.h"

namespace quenlo {

// Writes all of `bytes` to standard output; false when the system refused part of them.
// `calls` is the system's own table but in tests that script the system's answers.
bool writeStandardOutput(std::string_view bytes, const PosixCalls& calls = systemCalls());

}  // namespace quenlo
