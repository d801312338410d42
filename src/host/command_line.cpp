#include "host/command_line.h"

namespace quenlo {

namespace {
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

}  // namespace quenlo
