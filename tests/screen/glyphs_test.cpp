// SPDX-License-Identifier: MIT
#include "screen/glyphs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <set>
#include <string>
#include <string_view>

namespace quenlo {
namespace {

// Decodes one UTF-8 character that must fill the whole text; 0xFFFFFFFF when it does not.
char32_t decodeSingle(std::string_view text) {
    // Lies above 0x10FFFF, the highest Unicode code point, so it cannot be mistaken for a decoded
    // character.
    constexpr char32_t kBad = 0xFFFFFFFF;
    if (text.empty()) return kBad;
    // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and take
    // the one-byte branch below.
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80    ? 1
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC0 ? 2
                                              : 0;
    // Length 0 marks a lead byte of 0x80 to 0xBF, which can only continue a character. Comparing
    // with the size rejects both cut-off text and a second character.
    if (length == 0 || length != text.size()) return kBad;
    // The mask keeps the payload bits of the lead byte, and each further byte adds six. For E2 98
    // BA: 0xE2 & 0x0F = 2, then 0x98, then 0x263A.
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return kBad;
        cp = (cp << 6) | (next & 0x3F);
    }
    // Shortest form only.
    const std::size_t shortest = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    // C0 80 would decode to 0, which needs one byte and not two, so it is refused.
    return shortest == length ? cp : kBad;
}

TEST(Cp437, EveryCodeIsOneWellFormedPrintableCharacter) {
    std::set<char32_t> seen;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int code = 0; code < 256; ++code) {
        const auto byte = static_cast<std::uint8_t>(code);
        const std::string_view utf8 = glyphUtf8(byte);
        const char32_t cp = decodeSingle(utf8);
        SCOPED_TRACE(code);
        EXPECT_EQ(cp, glyphCodePoint(byte));
        // Nothing a terminal would act on: no C0 or C1 control, no DEL.
        EXPECT_FALSE(cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
            << std::hex << static_cast<std::uint32_t>(cp);
        if (code != 0) seen.insert(cp);
    }
    // Codes 1-255 are 255 different characters; only code 0 shares its glyph (with 32).
    EXPECT_EQ(seen.size(), 255u);
    EXPECT_EQ(glyphCodePoint(0), U' ');
}

TEST(Utf8, EachLengthUpToItsLastCodePoint) {
    struct Case {
        char32_t cp;
        std::string_view utf8;
    };
    const Case cases[] = {
        {0x00, std::string_view("\0", 1)},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},  // the first of two bytes
        {0xE9, "\xC3\xA9"},
        {0x393, "\xCE\x93"},
        {0x7FF, "\xDF\xBF"},  // the last of two bytes
        {0x800, "\xE0\xA0\x80"},
        {0x2502, "\xE2\x94\x82"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},  // each six bits of four bytes their own
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8Char(c.cp).text(), c.utf8) << std::hex << static_cast<std::uint32_t>(c.cp);
    }
}

TEST(Cp437, PrintableAsciiIsItself) {
    for (int code = 32; code < 127; ++code) {
        EXPECT_EQ(glyphUtf8(static_cast<std::uint8_t>(code)),
                  std::string(1, static_cast<char>(code)));
    }
}

TEST(Cp437, ControlCodesShowTheirClassicGlyphs) {
    const std::u32string glyphs = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
    // Guards the indexing below, where code 1 is element 0.
    ASSERT_EQ(glyphs.size(), 31u);
    for (int code = 1; code <= 31; ++code) {
        EXPECT_EQ(glyphCodePoint(static_cast<std::uint8_t>(code)), glyphs[code - 1]) << code;
    }
    EXPECT_EQ(glyphUtf8(27), "←");
    EXPECT_EQ(glyphUtf8(127), "⌂");
    // A no-break space, distinct from the blank of code 32; the count of 255 different characters
    // depends on that.
    EXPECT_EQ(glyphUtf8(255), "\u00A0");
}

TEST(Cp437, HighHalfMatchesTheCodePage) {
    struct Row {
        int first;
        std::u32string_view glyphs;
    };
    // Sixteen codes a line, as the code page is usually printed.
    const Row rows[] = {
        {128, U"ÇüéâäàåçêëèïîìÄÅ"}, {144, U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"},      {160, U"áíóúñÑªº¿⌐¬½¼¡«»"},
        {176, U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"}, {192, U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"},      {208, U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"},
        {224, U"αßΓπΣσµτΦΘΩδ∞φε∩"}, {240, U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0"},
    };
    for (const Row& row : rows) {
        // The loop reads sixteen elements of the view, so a shorter row must stop the test here.
        ASSERT_EQ(row.glyphs.size(), 16u);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(glyphCodePoint(static_cast<std::uint8_t>(row.first + i)), row.glyphs[i])
                << row.first + i;
        }
    }
}

}  // namespace
}  // namespace quenlo
