// SPDX-License-Identifier: MIT
#include "base/text_ops.h"

namespace quenlo {

std::string blanks(int n, Where where) {
    // Tested before the cast: -1 would become a huge size, and the string's length_error is not
    // caught by attempt().
    if (n < 0) raiseError(codes::kIllegalFunctionCall, where);
    return std::string(static_cast<std::size_t>(n), ' ');
}

void appendText(std::string& text, std::string_view more, Where where) {
    if (text.size() + more.size() > kMaxTextLength) raiseError(codes::kIllegalFunctionCall, where);
    text.append(more);
}

std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    // Empty or all-blank text ends here, so `last` is found below.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    // For " ab " first is 1 and last 2: two bytes, still in the caller's storage.
    return text.substr(first, last - first + 1);
}

std::string quotedName(std::string_view name) {
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted += '\'';
    quoted += name;
    quoted += '\'';
    return quoted;
}

}  // namespace quenlo
