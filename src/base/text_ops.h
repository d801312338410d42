// SPDX-License-Identifier: MIT
// Operations on texts that can fail: byte strings of at most 32,767 bytes.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace quenlo {

inline constexpr std::size_t kMaxTextLength = 32767;

// A text of n blanks; a negative n raises 5.
std::string blanks(int n, Where where = Where::current());

// Appends to a text; a result longer than 32,767 bytes raises 5 and leaves `text` unchanged.
void appendText(std::string& text, std::string_view more, Where where = Where::current());

// Blanks (byte 32 only) removed from both ends.
std::string_view trimBlanks(std::string_view text);

// A file's name as a failure names it: between single quotes, so that blanks at its ends
// show.
std::string quotedName(std::string_view name);

}  // namespace quenlo
