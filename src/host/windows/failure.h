// SPDX-License-Identifier: MIT
// How the error codes of Windows (GetLastError) map onto the failure conditions the program
// tells apart.
#pragma once

#include <cstdint>
#include <string>

#include "host/file_system.h"

namespace quenlo {

HostFailure failureFromWindowsError(std::uint32_t error);

// The system's own text for an error code (FormatMessage, in the user's language), on one
// line, as code page 437 bytes like every other text of the program; empty when the system
// has none.
std::string windowsErrorText(std::uint32_t error);

// The condition of `error` with the system's text for it.
HostStatus statusFromWindowsError(std::uint32_t error);

}  // namespace quenlo
