// The whole run: from the raw command line text to the exit status.
#pragma once

#include <string_view>

#include "host/host.h"

namespace quenlo {

inline constexpr int kExitNormal = 0;
inline constexpr int kExitUsage = 2;

// Runs one conversion against `host`. The exit status is 0 after the normal end, 2 after the
// usage box, and the failure's code after a failure (255 for an internal one above 255).
int runQuenlo(std::string_view commandLine, Host& host);

}  // namespace quenlo
