// SPDX-License-Identifier: MIT
// What every fuzz target checks of the program's output: the property that no input byte
// reaches a terminal raw, whatever the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace quenlo::fuzz {

// Stops the fuzzer with a finding: the message, then an abort it reports as a crash.
[[noreturn]] inline void finding(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::quenlo::fuzz::finding(#condition))

// Well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate, nothing past
// U+10FFFF.
bool isUtf8(std::string_view text);

// Text meant for a terminal: UTF-8 whose only control bytes are BEL, CR, LF and the ESC of a
// control sequence (ESC [ parameters final-byte, or ESC 7 / ESC 8).
bool isSafeTerminalText(std::string_view text);

// The screen dump: 25 lines of UTF-8, each ended by a line feed, without control bytes and
// without trailing blanks.
bool isScreenDump(std::string_view text);

}  // namespace quenlo::fuzz
