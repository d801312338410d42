// SPDX-License-Identifier: MIT
#include "screen/glyphs.h"

#include <array>

#include "base/code_page_437.h"

namespace quenlo {

namespace {

// clang-format off
constexpr std::array<char32_t, 128> kLowerGlyphs = {
    // 0-31: code 0 is a blank; the rest are the glyphs the PC shows for control codes.
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 32-127: ASCII, with 127 shown as the house glyph.
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
};
// clang-format on

// 128-255 are the characters of code page 437 as text.
constexpr std::array<char32_t, 256> buildCodePoints() {
    // Entries below 128 come from kLowerGlyphs and the rest from codePage437Character, so code 1
    // gives U+263A, the smiley, and not a control character. The cast loses nothing, since code
    // stays below 256.
    std::array<char32_t, 256> table{};
    for (std::size_t code = 0; code < table.size(); ++code) {
        table[code] =
            code < 128 ? kLowerGlyphs[code] : codePage437Character(static_cast<std::uint8_t>(code));
    }
    return table;
}

// Has to stand before kUtf8, whose initializer reads it during compilation.
constexpr std::array<char32_t, 256> kCodePoints = buildCodePoints();

// One character in UTF-8: at most three bytes for anything in the table, plus its length.
struct Utf8Char {
    std::array<char, 4> bytes{};
    std::size_t length = 0;
};

// Picks the shortest UTF-8 form for cp: a lead byte that tells the length, then continuation bytes
// of six bits each. The house glyph 0x2302 takes the three-byte branch and becomes E2 8C 82.
constexpr Utf8Char encode(char32_t cp) {
    Utf8Char out;
    // The length doubles as the next write position, so the order of the put calls is the byte
    // order of the result.
    auto put = [&out](unsigned value) { out.bytes[out.length++] = static_cast<char>(value); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        // Two bytes hold 11 bits, five in the lead byte and six in the next: 0xB6 becomes C2 B6.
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

constexpr std::array<Utf8Char, 256> buildUtf8Table() {
    std::array<Utf8Char, 256> table{};
    for (std::size_t code = 0; code < table.size(); ++code) table[code] = encode(kCodePoints[code]);
    return table;
}

constexpr std::array<Utf8Char, 256> kUtf8 = buildUtf8Table();

}  // namespace

// No range check is needed: an 8-bit code can't exceed the table's last index, 255.
char32_t glyphCodePoint(std::uint8_t code) {
    return kCodePoints[code];
}

std::string_view glyphUtf8(std::uint8_t code) {
    // Bound by reference because the returned view points into this entry. A local copy would
    // leave the view dangling, while the table lives as long as the program.
    const Utf8Char& entry = kUtf8[code];
    // The length is passed explicitly, which keeps the zero bytes that pad shorter characters out
    // of the view.
    return {entry.bytes.data(), entry.length};
}

}  // namespace quenlo
