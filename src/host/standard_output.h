// Standard output for the few texts printed before (and instead of) a run.
#pragma once

#include <string_view>

namespace quenlo {

// Writes all of `bytes` to standard output; false when the system refused part of them.
bool writeStandardOutput(std::string_view bytes);

}  // namespace quenlo
