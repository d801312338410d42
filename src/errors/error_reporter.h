// The framed error message below the title panel, and the usage box.
#pragma once

#include <string>
#include <string_view>

#include "errors/error_code.h"
#include "screen/text_console.h"

namespace quenlo {

// The usage text that UsageBox puts into the box title.
inline constexpr std::string_view kUsageText = "Syntax for Quenlo is Quenlo Quenlo.CFG";

// Draws the error box over rows 14 to 17 (the rest of the screen is left as it is) and writes
// the code and, for the codes it knows, a one-line meaning. `boxTitle` is the run's shared box
// title, handed to the box as its title. Returns with colour 7 on 0 and the cursor on row 19,
// column 1, except for codes 62 and 76, which leave colour 14 on 4 and the cursor on row 17,
// column 1. Ending the run is the caller's business.
void ErrorReporter(TextConsole& console, std::string& boxTitle, ErrorCode code);

// Puts the usage text into `boxTitle` and draws it as the title of a box on rows 1 to 3; the
// box empties `boxTitle`. Returns with colour 7 on 0 and the cursor on row 5, column 1.
void UsageBox(TextConsole& console, std::string& boxTitle);

}  // namespace quenlo
