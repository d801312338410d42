// SPDX-License-Identifier: MIT
// The one error trap of a run, and the plain report of the failures it does not take.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace quenlo {

class ErrorTrap {
  public:
    void arm() { armed_ = true; }
    // Records a raised code as the current one. True when the trap takes the failure (armed,
    // not busy, code 1 to 255): the trap is busy from then on and the error box is drawn next.
    bool take(ErrorCode code);
    ErrorCode currentCode() const { return code_; }
    // The run begins to end: the code is cleared and the trap is busy for good, so a failure
    // from here on is written as a fallback report and its code kept.
    void beginEnding() {
        code_ = 0;
        busy_ = true;
    }

  private:
    bool armed_ = false;
    bool busy_ = false;
    ErrorCode code_ = 0;
};

// The plain report of a failure the trap does not take: a line break, the standard text,
// " in ", "line 0 of " for the main part, "module ", the module name, " at address ", the
// location, a line break.
std::string fallbackReport(ErrorCode code, const Where& where);

// The line a failure writes to standard error: "quenlo: error N (standard text)", then ": "
// and what failed, then ": " and the host's reason, each only when known, and a line feed.
// Names and reasons are shown as the screen shows them: bytes 128 to 255 as their code page
// 437 glyphs in UTF-8, control bytes as \xHH (a name from a configuration file may hold any
// byte), so that the line stays one line and never drives a terminal.
std::string failureLine(const QuenloError& failure);

// A text as the screen shows it, for a line on standard error: control bytes spelled out as
// \xHH, bytes 128 to 255 as their code page 437 glyphs in UTF-8, the rest unchanged.
std::string shownText(std::string_view text);

// The place as two groups of four upper-case hexadecimal digits, "XXXX:XXXX": the segment of
// the place's part, then its line as the offset (the low 16 bits of a longer one).
std::string locationText(const Where& where);

}  // namespace quenlo
