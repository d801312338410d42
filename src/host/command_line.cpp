// SPDX-License-Identifier: MIT
#include "host/command_line.h"

#include <algorithm>
#include <utility>

#include "base/code_page_437.h"

namespace quenlo {

namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kBackslash = u'\\';
constexpr std::u16string_view kBlanks = u" \t";

bool isBlank(char16_t c) {
    return kBlanks.find(c) != std::u16string_view::npos;
}

// The surrogates of UTF-16: a high one and the low one after it are one character.
constexpr char16_t kSurrogateMask = 0xFC00;
constexpr char16_t kHighSurrogate = 0xD800;
constexpr char16_t kLowSurrogate = 0xDC00;

bool startsPair(std::u16string_view text, std::size_t at) {
    return (text[at] & kSurrogateMask) == kHighSurrogate && at + 1 < text.size() &&
           (text[at + 1] & kSurrogateMask) == kLowSurrogate;
}

// Where character `count` of `text` begins, characters counted as utf16ToCodePage437 counts
// them: one for a surrogate pair, one for any other unit.
std::size_t unitOfCharacter(std::u16string_view text, std::size_t count) {
    std::size_t at = 0;
    for (; count > 0 && at < text.size(); --count) at += startsPair(text, at) ? 2 : 1;
    return at;
}

// The program's name, the first word of `line`; `at` is left where the next word may begin.
std::u16string programName(std::u16string_view line, std::size_t& at) {
    if (!line.empty() && line.front() == kQuote) {
        const std::size_t close = std::min(line.find(kQuote, 1), line.size());
        at = std::min(close + 1, line.size());
        return std::u16string(line.substr(1, close - 1));
    }
    at = std::min(line.find_first_of(kBlanks), line.size());
    return std::u16string(line.substr(0, at));
}

// The word that begins at `at`, which is no blank; `at` is left after it.
std::u16string nextWord(std::u16string_view line, std::size_t& at) {
    std::u16string word;
    bool quoted = false;
    for (;;) {
        std::size_t backslashes = 0;
        for (; at < line.size() && line[at] == kBackslash; ++at) ++backslashes;
        if (at < line.size() && line[at] == kQuote) {
            word.append(backslashes / 2, kBackslash);
            const bool escaped = backslashes % 2 == 1;
            const bool doubled = quoted && at + 1 < line.size() && line[at + 1] == kQuote;
            if (escaped || doubled) {
                word += kQuote;
                at += escaped ? 1 : 2;
            } else {
                quoted = !quoted;
                ++at;
            }
            continue;
        }
        word.append(backslashes, kBackslash);
        if (at == line.size() || (!quoted && isBlank(line[at]))) return word;
        word += line[at++];
    }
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

std::vector<std::u16string> windowsWords(std::u16string_view commandLine) {
    std::size_t at = 0;
    std::vector<std::u16string> words{programName(commandLine, at)};
    for (;;) {
        while (at < commandLine.size() && isBlank(commandLine[at])) ++at;
        if (at == commandLine.size()) return words;
        words.push_back(nextWord(commandLine, at));
    }
}

std::u16string windowsArgumentText(std::u16string_view commandLine) {
    const std::vector<std::u16string> words = windowsWords(commandLine);
    std::u16string text;
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (i > 1) text += u' ';
        text += words[i];
    }
    return text;
}

// The conversion reads the member, as the parameter is moved from by then; arguments_ must stay
// declared before text_.
CommandLineName::CommandLineName(std::u16string arguments)
    : arguments_(std::move(arguments)), text_(utf16ToCodePage437(arguments_)) {}

std::optional<std::u16string> CommandLineName::original(std::string_view name) const {
    if (name.empty() || !std::string_view(text_).ends_with(name)) return std::nullopt;
    // One byte of the text for each character of the system's.
    return arguments_.substr(unitOfCharacter(arguments_, text_.size() - name.size()));
}

}  // namespace quenlo
