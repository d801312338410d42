#include "host/windows_names.h"

#include "base/code_page_437.h"

namespace quenlo {

std::u16string windowsPath(const HostPath& path) {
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
    std::size_t at = 0;
    if (full.size() >= 2 && full[0] == u'\\' && full[1] == u'\\') {
        // \\server\share: the root is the share.
        at = full.find(u'\\', 2);
        at = at == std::u16string_view::npos ? full.size() : full.find(u'\\', at + 1);
        if (at == std::u16string_view::npos) at = full.size();
    } else {
        at = full.find(u'\\');
        if (at == std::u16string_view::npos) at = full.size();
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

}  // namespace quenlo
