// SPDX-License-Identifier: MIT
#include "host/windows_names.h"

#include "base/code_page_437.h"

namespace quenlo {

namespace {

bool isSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

char16_t upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// `text` and `word` (in capitals) are the same but for the case of their letters.
bool sameLetters(std::u16string_view text, std::u16string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (upper(text[i]) != word[i]) return false;
    }
    return true;
}

bool isPortDigit(char16_t c) {
    // 1 to 9, and the superscripts ¹ ² ³, which Windows takes for 1 to 3 here.
    return (c >= u'1' && c <= u'9') || c == u'\u00b9' || c == u'\u00b2' || c == u'\u00b3';
}

bool isDeviceBase(std::u16string_view base) {
    for (const std::u16string_view device : {u"CON", u"PRN", u"AUX", u"CONIN$", u"CONOUT$"}) {
        if (sameLetters(base, device)) return true;
    }
    if (base.size() != 4 || !isPortDigit(base[3])) return false;
    return sameLetters(base.substr(0, 3), u"COM") || sameLetters(base.substr(0, 3), u"LPT");
}

}  // namespace

std::u16string windowsPath(const HostPath& path) {
    if (path.form == NameForm::Network || path.form == NameForm::Long) {
        return codePage437ToUtf16(path.given);
    }
    std::u16string name;
    if (path.drive != 0) {
        name += static_cast<char16_t>(path.drive);
        name += u':';
    }
    if (path.absolute) name += u'\\';
    for (std::size_t i = 0; i < path.components.size(); ++i) {
        if (i > 0) name += u'\\';
        name += codePage437ToUtf16(path.components[i]);
    }
    if (path.endsWithSeparator && !path.components.empty()) name += u'\\';
    if (name.empty()) name = u".";
    return name;
}

std::size_t depthBelowRoot(std::u16string_view full) {
    // Where the root ends: at the first separator (after a drive), or for \\server\share at
    // the separator after the share; past the end when the name is the root alone.
    std::size_t at = full.find(u'\\');
    if (full.starts_with(u"\\\\")) {
        at = full.find(u'\\', 2);
        if (at != std::u16string_view::npos) at = full.find(u'\\', at + 1);
    }
    std::size_t depth = 0;
    bool inName = false;
    for (; at < full.size(); ++at) {
        const bool separator = full[at] == u'\\' || full[at] == u'/';
        if (!separator && !inName) ++depth;
        inName = !separator;
    }
    return depth;
}

bool hasOverlongComponent(const HostPath& path) {
    // Every byte is one UTF-16 unit.
    for (const std::string& component : path.components) {
        if (component.size() > kLongestWindowsComponent) return true;
    }
    return false;
}

std::size_t climbsAboveStart(const HostPath& path) {
    if (path.absolute) return 0;
    std::size_t climbs = 0;
    for (const std::string& component : path.components) {
        if (component == "..") ++climbs;
    }
    return climbs;
}

bool namesDevice(std::u16string_view name) {
    std::size_t start = name.size();
    while (start > 0 && !isSeparator(name[start - 1])) --start;
    // A name on a drive without a separator: C:CON.
    if (start == 0 && name.size() >= 2 && name[1] == u':') start = 2;
    std::u16string_view base = name.substr(start);
    base = base.substr(0, base.find(u'.'));
    while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
    return isDeviceBase(base);
}

bool isLongNameOfADriveOrShare(std::u16string_view name) {
    constexpr std::u16string_view kLong = u"\\\\?\\";
    if (!name.starts_with(kLong)) return false;
    const std::u16string_view rest = name.substr(kLong.size());
    const bool drive = rest.size() >= 3 && upper(rest[0]) >= u'A' && upper(rest[0]) <= u'Z' &&
                       rest[1] == u':' && rest[2] == u'\\';
    // UNC\ and at least a server's name.
    return drive || (rest.size() > 4 && sameLetters(rest.substr(0, 4), u"UNC\\"));
}

}  // namespace quenlo
