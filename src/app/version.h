// SPDX-License-Identifier: MIT
// The program's version: on the title line and in the answer to --version. The build reads
// it from here too (CMakeLists.txt), for the project's and the package's version; and the
// copyright line of --version, which the Windows version resource shows the same
// (packaging/windows.cmake).
#pragma once

#include <string_view>

namespace quenlo {

inline constexpr std::string_view kVersion = "2.0R";
inline constexpr std::string_view kCopyright = "Copyright (C) 2026 The Quenlo authors";

}  // namespace quenlo
