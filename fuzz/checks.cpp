// SPDX-License-Identifier: MIT
#include "checks.h"

#include <cstdint>

namespace quenlo::fuzz {

// Three yes-or-no scanners over a byte string, each stopping at the first violation. The UTF-8
// decoder is the base: the other two run it first, so their own pass can go byte by byte and let
// everything from 0x80 up through. Empty text passes the first two but is no screen dump, which
// needs its 25 lines.
bool isUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        std::size_t length = 0;
        char32_t point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // Starting at C2 rules out the overlong two-byte forms here, so the check on the decoded
        // point covers only lengths 3 and 4.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            point = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            point = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            point = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        // E0 80 80 has the right shape but decodes to 0, below 0x800, and is refused.
        if ((length == 3 && point < 0x800) || (length == 4 && point < 0x10000)) return false;
        if ((point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

bool isSafeTerminalText(std::string_view text) {
    if (!isUtf8(text)) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c >= 0x20 && c != 0x7F) continue;
        if (c == '\a' || c == '\r' || c == '\n') continue;
        if (c != 0x1B || i + 1 >= text.size()) return false;
        const char kind = text[++i];
        if (kind == '7' || kind == '8') continue;
        if (kind != '[') return false;
        // Parameter bytes, then one final byte.
        ++i;
        while (i < text.size() &&
               ((text[i] >= '0' && text[i] <= '9') || text[i] == ';' || text[i] == '?')) {
            ++i;
        }
        // In ESC [ 2 ; 5 H the scan stops on H, and the outer loop's increment then steps past it.
        if (i >= text.size() || text[i] < '@' || text[i] > '~') return false;
    }
    return true;
}

bool isScreenDump(std::string_view text) {
    if (!isUtf8(text)) return false;
    int lines = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c == '\n') {
            // Comparing with start lets an empty line pass and keeps i - 1 inside the current
            // line.
            if (i > start && text[i - 1] == ' ') return false;
            ++lines;
            start = i + 1;
        } else if (c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    // The second condition refuses text after the last line feed.
    return lines == 25 && start == text.size();
}

}  // namespace quenlo::fuzz
