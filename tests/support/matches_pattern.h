// SPDX-License-Identifier: MIT
// A whole text against an ECMAScript regular expression, the same on every system:
// GoogleTest's own MatchesRegex knows only a simple syntax where the system has no POSIX
// regular expressions (Windows).
#pragma once

#include <gmock/gmock.h>

#include <regex>
#include <string>

namespace quenlo::test {

MATCHER_P(MatchesPattern, pattern,
          "matches the regular expression \"" + std::string(pattern) + "\"") {
    return std::regex_match(std::string(arg), std::regex(std::string(pattern)));
}

}  // namespace quenlo::test
