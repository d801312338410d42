// SPDX-License-Identifier: MIT
// Every row and column of the conversion screen, in one place.
//
//   rows 1-10   the title panel: title line on row 2, the DIR.LST path on row 4, the
//               record's fields on rows 6 to 8 and the data file's name on row 9
//   row 11      the information line
//   row 13      where the cursor is left after the normal end
//   rows 14-17  the error box; the cursor is left on row 19 after most failures
//   rows 1-3    the usage box (on a cleared screen, instead of all of the above)
#pragma once

namespace quenlo::layout {

// The panel box and what is written into it.
inline constexpr int kPanelTopRow = 1;
inline constexpr int kPanelLastInnerRow = 9;
inline constexpr int kTitleRow = 2;
inline constexpr int kTitleColumn = 6;
inline constexpr int kFirstSeparatorRow = 3;
inline constexpr int kRuleColumn = 33;  // the vertical rule between rows 3 and 5
inline constexpr int kPathRow = 4;
inline constexpr int kSecondSeparatorRow = 5;
inline constexpr int kLabelColumn = 2;
inline constexpr int kDirectoryPathRow = 6;
inline constexpr int kDiskPathRow = 7;
inline constexpr int kDescriptionRow = 8;
inline constexpr int kOutputFileRow = 9;
inline constexpr int kInformationRow = 11;

// The values beside the labels: the DIR.LST path and the three fields from column 35, the
// fields exactly 45 wide (to column 79, beside the right border); the data file's name from
// column 34, where its leading blank falls on the label's trailing blank.
inline constexpr int kValueColumn = 35;
inline constexpr int kFieldWidth = 45;
inline constexpr int kOutputNameColumn = 34;

// The cursor after the normal end, and after an interrupted walk.
inline constexpr int kEndRow = 13;

// The error box and its two lines.
inline constexpr int kErrorBoxTopRow = 14;
inline constexpr int kErrorBoxLastInnerRow = 16;
inline constexpr int kErrorCodeRow = 15;
inline constexpr int kErrorCodeColumn = 25;
inline constexpr int kUnknownCodeColumn = 20;
inline constexpr int kMeaningRow = 16;
inline constexpr int kMeaningColumn = 23;
inline constexpr int kOutOfDataMeaningColumn = 29;  // code 4's shorter text
inline constexpr int kFirstInnerColumn = 3;         // where the reporter first places the cursor
inline constexpr int kAfterErrorRow = 19;
// The line below the box, where the terminal is handed back after a failure.
inline constexpr int kBelowErrorBoxRow = 18;

// The usage box.
inline constexpr int kUsageBoxTopRow = 1;
inline constexpr int kUsageBoxLastInnerRow = 2;
inline constexpr int kAfterUsageRow = 5;

}  // namespace quenlo::layout
