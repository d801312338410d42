// SPDX-License-Identifier: MIT
#include "files/name_intake.h"

#include <string>
#include <utility>

#include "base/text_ops.h"

namespace quenlo {

namespace {
// The rule of the name rules that `c` breaks, with `c` as the name holds it; nothing for a
// character a name may hold. A colon is taken here only where it is not the drive's.
std::string brokenRule(char c) {
    const std::string held(1, c);
    if (static_cast<unsigned char>(c) < 32) {
        return "a name holds no control character, and this one holds " + held;
    }
    switch (c) {
        case ':':
            return "':' stands only after a drive letter at the start of a name";
        case '*':
        case '?':
            return "a name holds no wild card (* or ?), and this one holds '" + held + "'";
        case '"':
        case '+':
        case ',':
        case ';':
        case '<':
        case '=':
        case '>':
        case '[':
        case ']':
        case '|':
            return "a name holds none of \" + , ; < = > [ ] |, and this one holds '" + held + "'";
        default:
            return {};
    }
}

// The rule a ".." breaks that would climb above the root of the name's drive, or of the
// one file tree.
std::string climbsAboveTheRoot(char drive) {
    std::string rule = "'..' climbs above the root";
    if (drive != 0) rule += std::string(" of drive ") + drive + ':';
    return rule;
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

constexpr std::string_view kLongPrefix = "\\\\?\\";

// The byte order marks a text editor may put at the start of a file (Windows Notepad does),
// which then begin its first line; byte 0, which UTF-16 holds in every other byte, is dropped
// from a configuration line.
struct ByteOrderMark {
    std::string_view bytes;
    std::string_view note;
};
constexpr ByteOrderMark kByteOrderMarks[] = {
    {"\xEF\xBB\xBF",
     "the configuration file starts with a UTF-8 byte order mark (bytes EF BB BF, shown as "
     "\xEF\xBB\xBF): save it as plain text"},
    {"\xFF\xFE",
     "the configuration file is UTF-16 text (it starts with the byte order mark FF FE): save it "
     "as plain text"},
    {"\xFE\xFF",
     "the configuration file is UTF-16 text (it starts with the byte order mark FE FF): save it "
     "as plain text"},
};
}  // namespace

std::string withByteOrderMarkNote(std::string reason, std::string_view name) {
    for (const ByteOrderMark& mark : kByteOrderMarks) {
        if (!name.starts_with(mark.bytes)) continue;
        if (!reason.empty()) reason += "; ";
        reason += mark.note;
        break;
    }
    return reason;
}

NameForm nameForm(std::string_view name) {
    if (name.starts_with(kLongPrefix)) return NameForm::Long;
    if (name.size() < 2 || !isSeparator(name[0]) || !isSeparator(name[1])) return NameForm::Local;
    const bool deviceRoot = name.size() >= 3 && (name[2] == '.' || name[2] == '?') &&
                            (name.size() == 3 || isSeparator(name[3]));
    return deviceRoot ? NameForm::Device : NameForm::Network;
}

HostPath intakeName(std::string_view name, Where where) {
    const std::string_view given = name;
    const auto fail = [&](ErrorCode code, std::string reason) {
        raiseError(code, quotedName(given), withByteOrderMarkNote(std::move(reason), given), where);
    };
    // The line of these two names nothing else: an empty name, and a drive no host has.
    if (name.empty()) fail(codes::kBadFileNameOrNumber, "the name is empty");
    HostPath path;
    path.form = nameForm(name);
    path.given = given;
    // Taken as given: the host that reads this form hands it to its system unchanged.
    if (path.form == NameForm::Long) {
        path.absolute = true;
        return path;
    }
    if (name.size() >= 2 && name[1] == ':') {
        if (!isLetter(name[0]))
            fail(codes::kDeviceUnavailable, "a drive is named by a letter from A to Z");
        path.drive = static_cast<char>(name[0] & ~0x20);  // the letter in capitals
        name.remove_prefix(2);
    }
    path.absolute = !name.empty() && (name.front() == '\\' || name.front() == '/');
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view component = name.substr(start, end - start);
        start = end + 1;
        // A name that ends in a separator, or in a "." after one, names a directory.
        if (end == name.size() && !path.components.empty()) {
            path.endsWithSeparator = component.empty() || component == ".";
        }
        if (component.empty() || component == ".") continue;
        for (char c : component) {
            if (std::string rule = brokenRule(c); !rule.empty())
                fail(codes::kBadFileName, std::move(rule));
        }
        if (component == "..") {
            if (!path.components.empty() && path.components.back() != "..") {
                path.components.pop_back();
            } else if (path.absolute) {
                fail(codes::kBadFileName, climbsAboveTheRoot(path.drive));
            } else {
                path.components.emplace_back(component);  // above the current directory
            }
            continue;
        }
        path.components.emplace_back(component);
    }
    return path;
}

}  // namespace quenlo
