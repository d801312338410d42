// SPDX-License-Identifier: MIT
#include "files/name_intake.h"

#include <string>
#include <utility>

namespace quenlo {

namespace {
bool isForbidden(unsigned char c) {
    if (c < 32) return true;
    switch (c) {
        case '"':
        case '+':
        case ',':
        case ':':
        case ';':
        case '<':
        case '=':
        case '>':
        case '[':
        case ']':
        case '|':
        case '*':
        case '?':
            return true;
        default:
            return false;
    }
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

constexpr std::string_view kLongPrefix = "\\\\?\\";
}  // namespace

NameForm nameForm(std::string_view name) {
    if (name.starts_with(kLongPrefix)) return NameForm::Long;
    if (name.size() < 2 || !isSeparator(name[0]) || !isSeparator(name[1])) return NameForm::Local;
    const bool deviceRoot = name.size() >= 3 && (name[2] == '.' || name[2] == '?') &&
                            (name.size() == 3 || isSeparator(name[3]));
    return deviceRoot ? NameForm::Device : NameForm::Network;
}

HostPath intakeName(std::string_view name, Where where) {
    const std::string_view given = name;
    const auto fail = [&](ErrorCode code, std::string reason = {}) {
        raiseError(code, std::string(given), std::move(reason), where);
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
            if (isForbidden(static_cast<unsigned char>(c))) fail(codes::kBadFileName);
        }
        if (component == "..") {
            if (!path.components.empty() && path.components.back() != "..") {
                path.components.pop_back();
            } else if (path.absolute) {
                fail(codes::kBadFileName);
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
