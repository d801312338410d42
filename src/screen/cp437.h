// Code page 437, the character set of the PC text screen, as Unicode text.
#pragma once

#include <cstdint>
#include <string_view>

namespace quenlo {

// The Unicode code point shown for a screen character code. Code 0 is a blank, codes 1-31
// and 127 are the classic PC glyphs (smileys, card suits, arrows, ...), 255 is the no-break
// space.
char32_t cp437ToCodePoint(std::uint8_t code);

// The same character as UTF-8 bytes, from a table built at compile time: never a control
// byte, never an allocation.
std::string_view cp437ToUtf8(std::uint8_t code);

}  // namespace quenlo
