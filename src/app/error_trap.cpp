// SPDX-License-Identifier: MIT
#include "app/error_trap.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "screen/glyphs.h"

namespace quenlo {

namespace {

std::string_view baseName(const Where& where) {
    std::string_view path = where.file_name();
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The driver, the title panel and the error reporter make up the main part of the program;
// the box routine is a part of its own.
bool isMainModule(const Where& where) {
    return baseName(where) != "framed_box.cpp";
}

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
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) {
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
    code_ = code;
    if (!armed_ || busy_ || code < 1 || code > 255) return false;
    busy_ = true;
    return true;
}

std::string moduleName(const Where& where) {
    return isMainModule(where) ? "QUENLO  " : "FRAMEBOX";
}

std::string locationText(const Where& where) {
    // FNV-1a over the file's base name, folded to 16 bits.
    std::uint32_t hash = 2166136261u;
    for (char c : baseName(where)) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    const unsigned segment = (hash ^ (hash >> 16)) & 0xFFFFu;
    const unsigned offset = where.line() & 0xFFFFu;
    char text[10];
    std::snprintf(text, sizeof text, "%04X:%04X", segment, offset);
    return text;
}

std::string fallbackReport(ErrorCode code, const Where& where) {
    std::string report = "\r\n";
    report += messageText(code);
    report += " in ";
    if (isMainModule(where)) report += "line 0 of ";
    report += "module ";
    report += moduleName(where);
    report += " at address ";
    report += locationText(where);
    report += "\r\n";
    return report;
}

}  // namespace quenlo
