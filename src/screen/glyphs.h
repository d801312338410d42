// SPDX-License-Identifier: MIT
// The glyphs of the PC text screen: what each of its 256 character codes looks like, as
// Unicode. Unlike the character set of base/code_page_437.h, which reads names and text as
// code page 437, the control codes 0-31 and 127 have glyphs of their own here.
#pragma once

#include <cstdint>
#include <string_view>

namespace quenlo {

// The Unicode code point shown for a screen character code. Code 0 is a blank, codes 1-31
// and 127 are the classic PC glyphs (smileys, card suits, arrows, ...), 255 is the no-break
// space.
char32_t glyphCodePoint(std::uint8_t code);

// The same character as UTF-8 bytes, from a table built at compile time: never a control
// byte, never an allocation.
std::string_view glyphUtf8(std::uint8_t code);

}  // namespace quenlo
