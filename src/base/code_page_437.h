// SPDX-License-Identifier: MIT
// Code page 437 as a character set for text: names from a configuration file and the
// command line, converted for a host that names its files in UTF-16.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quenlo {

// The characters of bytes 128 to 255: accented letters, currency, box drawing, shades,
// blocks, Greek letters and mathematical signs; 255 is the no-break space. Bytes 0 to 127
// are ASCII.
// clang-format off
inline constexpr std::array<char16_t, 128> kCodePage437Upper = {
    // 128-175: accented letters, currency, punctuation.
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 176-223: shades, box drawing, blocks.
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 224-255: Greek letters and mathematical signs; 255 is the no-break space.
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

// The character of a byte read as code page 437 text (0-127 as ASCII).
constexpr char16_t codePage437Character(std::uint8_t byte) {
    return byte < 128 ? static_cast<char16_t>(byte) : kCodePage437Upper[byte - 128];
}

// Code page 437 bytes as UTF-16 text, byte by byte.
std::u16string codePage437ToUtf16(std::string_view bytes);

// The replacement for a character that code page 437 lacks: the black square ■, as the screen
// shows a character it has no glyph for. Any name may hold it.
inline constexpr char kNoCodePage437Byte = '\xfe';

// UTF-16 text as code page 437 bytes, one for each character. A character that code page 437
// lacks (the euro sign, an ideograph, a lone surrogate; a surrogate pair is one character)
// becomes the black square: the text is for showing, such as a name from the command line,
// which the host opens by the system's own text, or a text of the system.
std::string utf16ToCodePage437(std::u16string_view text);

}  // namespace quenlo
