// SPDX-License-Identifier: MIT
#include "app/error_trap.h"

#include <cstdio>
#include <string_view>

#include "screen/glyphs.h"

namespace quenlo {

namespace {

// ": " and the part as the screen shows it, when there is a part.
void appendPart(std::string& line, std::string_view part) {
    if (part.empty()) return;
    line += ": ";
    line += shownText(part);
}

}  // namespace

std::string shownText(std::string_view text) {
    std::string line;
    for (char c : text) {
        // Plain char may be signed: without the cast, byte 0x82 could be negative, fall under 32
        // and be escaped instead of shown as its glyph.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) {
            // Four characters and the ending null: byte 10 becomes \x0A.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            line += escaped;
        } else if (byte >= 128) {
            line += glyphUtf8(byte);
        } else {
            line += c;
        }
    }
    return line;
}

std::string failureLine(const QuenloError& failure) {
    std::string line = "quenlo: error " + std::to_string(failure.code()) + " (";
    line += messageText(failure.code());
    line += ')';
    appendPart(line, failure.subject());
    appendPart(line, failure.reason());
    line += '\n';
    return line;
}

bool ErrorTrap::take(ErrorCode code) {
    // Stored before the test, so a refused failure also leaves its code for currentCode(), which
    // pauseAfterReport() consults.
    code_ = code;
    if (!armed_ || busy_ || code < 1 || code > 255) return false;
    // Nothing clears this, so a second failure, such as one while the error box is drawn, is
    // refused and goes to the fallback report.
    busy_ = true;
    return true;
}

std::string locationText(const Where& where) {
    const unsigned offset = where.line() & 0xFFFFu;
    char text[10];
    std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(where.part().segment),
                  offset);
    return text;
}

std::string fallbackReport(ErrorCode code, const Where& where) {
    std::string report = "\r\n";
    report += messageText(code);
    report += " in ";
    if (where.part() == kMainPart) report += "line 0 of ";
    report += "module ";
    report += where.part().moduleName;
    report += " at address ";
    report += locationText(where);
    report += "\r\n";
    return report;
}

}  // namespace quenlo
