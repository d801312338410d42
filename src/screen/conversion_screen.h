// SPDX-License-Identifier: MIT
// The screen of a conversion: the title panel, the progress rows below its labels, the error
// box and the usage box. Rows and columns are named in screen_layout.h.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "screen/text_console.h"

namespace quenlo {

// The usage text that the usage box puts into the box title.
inline constexpr std::string_view kUsageText = "Syntax for Quenlo is Quenlo Quenlo.CFG";

// Clears the screen and draws the panel with the title line and `version`, the DIR.LST path
// label and the four progress labels, and the information line below it. Leaves colour 14 on
// 1 set, the colour of the values written beside the labels afterwards.
void drawTitlePanel(TextConsole& console, const std::string& version);

// The DIR.LST path beside its label, unchanged (a long path wraps by the console's rules).
void showListPath(TextConsole& console, std::string_view path);

// The progress rows that a field of the current record goes to.
enum class ProgressRow { DirectoryPath, DiskPath, Description };

// A record's field beside its label: cut to 45 characters and padded to exactly 45, so that
// nothing of the previous record's value stays visible.
void showField(TextConsole& console, ProgressRow row, std::string_view field);

// The data file's name beside its label, after a blank that falls on the label's trailing
// blank.
void showOutputName(TextConsole& console, std::string_view fileName);

// After the normal end: colour 7 on 0, the cursor on row 13, column 1.
void showNormalEnd(TextConsole& console);

// The error box over rows 14 to 17 (the rest of the screen is left as it is) with the code
// and, for the codes it knows, a one-line meaning. `boxTitle` is the run's title variable that
// the usage box shares; the box empties it. Returns with colour 7 on 0 and the cursor on row
// 19, column 1, except for codes 62 and 76, which leave colour 14 on 4 and the cursor on row
// 17, column 1. Ending the run is the caller's business.
void drawErrorBox(TextConsole& console, std::string& boxTitle, ErrorCode code);

// Puts the usage text into `boxTitle` and draws it as the title of a box on rows 1 to 3; the
// box empties `boxTitle`. Returns with colour 7 on 0 and the cursor on row 5, column 1.
void drawUsageBox(TextConsole& console, std::string& boxTitle);

}  // namespace quenlo
