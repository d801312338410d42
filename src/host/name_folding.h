// SPDX-License-Identifier: MIT
// Names compared as the old system compared them: letters a to z and A to Z alike, every
// other byte as it is.
#pragma once

#include <string>
#include <string_view>

namespace quenlo {

// The name with A to Z as a to z: two names that differ only by case fold alike.
std::string foldCase(std::string_view name);

}  // namespace quenlo
