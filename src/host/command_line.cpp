// SPDX-License-Identifier: MIT
#include "host/command_line.h"

#include <algorithm>
#include <utility>

#include "base/code_page_437.h"

namespace quenlo {

namespace {
// Reduces a command line to one argument text: POSIX words are joined, while a Windows text loses
// its program name and is then held by CommandLineName in UTF-16 and in code page 437, so that a
// name from the second can be traded back for the first.
bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}
}  // namespace

std::string joinedWords(int argc, const char* const* argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    return text;
}

std::u16string argumentsAfterProgramName(std::u16string_view commandLine) {
    std::size_t at = 0;
    bool quoted = false;
    for (; at < commandLine.size(); ++at) {
        const char16_t c = commandLine[at];
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && isBlank(c)) {
            break;
        }
    }
    while (at < commandLine.size() && isBlank(commandLine[at])) ++at;
    std::u16string rest;
    for (const char16_t c : commandLine.substr(at)) {
        if (c != u'"') rest += c;
    }
    return rest;
}

// The conversion reads the member, as the parameter is moved from by then; arguments_ must stay
// declared before text_.
CommandLineName::CommandLineName(std::u16string arguments)
    : arguments_(std::move(arguments)), text_(utf16ToCodePage437(arguments_)) {}

std::optional<std::u16string> CommandLineName::original(std::string_view name) const {
    // The run skips the argument text's leading blanks; each is one character in both texts.
    const std::size_t first = std::min(text_.find_first_not_of(' '), text_.size());
    // For blanks alone `first` equals the size, so substr yields an empty view.
    if (name.empty() || name != std::string_view(text_).substr(first)) return std::nullopt;
    return arguments_.substr(first);
}

}  // namespace quenlo
