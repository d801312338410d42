// SPDX-License-Identifier: MIT
#include "host/terminal.h"

#include <chrono>

namespace quenlo {

std::uint64_t steadyMillis() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The count since the clock's epoch is cut to whole milliseconds, so 1999 microseconds give 1.
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace quenlo
