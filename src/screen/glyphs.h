// SPDX-License-Identifier: MIT
// The glyphs of the PC text screen: what each of its 256 character codes looks like, as
// Unicode. Unlike the character set of base/code_page_437.h, which reads names and text as
// code page 437, the control codes 0-31 and 127 have glyphs of their own here.
#pragma once

#include <array>
#include <cstddef>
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

// One character in UTF-8: its bytes, at most four, and how many there are.
struct Utf8Char {
    std::array<char, 4> bytes{};
    std::size_t length = 0;
    constexpr std::string_view text() const { return {bytes.data(), length}; }
};

// The UTF-8 form of a code point up to U+10FFFF: one byte below U+0080, two below U+0800,
// three below U+10000, four from there on.
constexpr Utf8Char utf8Char(char32_t cp) {
    Utf8Char out;
    auto put = [&out](char32_t value) { out.bytes[out.length++] = static_cast<char>(value); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | (cp >> 6));
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | (cp >> 12));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    } else {
        put(0xF0 | (cp >> 18));
        put(0x80 | ((cp >> 12) & 0x3F));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
    return out;
}

}  // namespace quenlo
