// SPDX-License-Identifier: MIT
#include "base/code_page_437.h"

#include <algorithm>
#include <utility>

namespace quenlo {

namespace {

// The upper half sorted by character, for the way back.
constexpr std::array<std::pair<char16_t, std::uint8_t>, 128> buildReverse() {
    std::array<std::pair<char16_t, std::uint8_t>, 128> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Index 2 holds U+00E9, so its entry is {0x00E9, 130}.
        table[i] = {kCodePage437Upper[i], static_cast<std::uint8_t>(128 + i)};
    }
    // Pairs compare by character first, which is the order the binary search in utf16ToCodePage437
    // depends on.
    std::sort(table.begin(), table.end());
    return table;
}

constexpr auto kReverse = buildReverse();

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::u16string codePage437ToUtf16(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    // Each byte gives exactly one UTF-16 unit, since no character of the table needs a surrogate
    // pair.
    for (const char byte : bytes) text += codePage437Character(static_cast<std::uint8_t>(byte));
    return text;
}

std::string utf16ToCodePage437(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // The reverse table holds only the upper half, so ASCII has to be passed through before
        // the search.
        if (unit < 128) {
            bytes += static_cast<char>(unit);
            continue;
        }
        // Steps over the low half while `unit` keeps the high one, which the table lacks: the pair
        // yields one replacement byte, not two.
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) ++i;
        // Byte 0 sorts below every stored byte (128 and up), so the search lands on the
        // character's own entry if there is one.
        const auto found = std::lower_bound(kReverse.begin(), kReverse.end(),
                                            std::pair<char16_t, std::uint8_t>{unit, 0});
        // A unit above the largest entry, U+25A0, gives end(), which must be ruled out before
        // `found` is read.
        const bool known = found != kReverse.end() && found->first == unit;
        bytes += known ? static_cast<char>(found->second) : kNoCodePage437Byte;
    }
    return bytes;
}

}  // namespace quenlo
