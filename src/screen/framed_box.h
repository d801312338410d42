// SPDX-License-Identifier: MIT
// The one box routine of the program: frame, optional fill, centred title and shadow.
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"
#include "screen/text_console.h"

namespace quenlo {

// The box routine's part of the program: a failure of an operation it calls is reported in
// module "FRAMEBOX", at an address of its own segment.
inline constexpr ProgramPart kFramedBoxPart{"FRAMEBOX", 0xE68D};
static_assert(kFramedBoxPart.moduleName.size() == 8 && kFramedBoxPart.segment != kMainPart.segment);

// The integer nearest to x, a tie going to the even integer (2.5 -> 2, 5.5 -> 6). Box
// positions computed from halved values are brought to whole cells with it.
int nearestEven(double x);

// The parameters of one box, in the order the box routine has always taken them. The caller
// keeps the struct: the routine corrects the top row, the left column, the last inner row and
// the width in place, and empties the title once it has been written.
//
// Geometry after the corrections (T top row, L left column, W width, B last inner row): top
// edge on row T and bottom edge on row B + 1, columns L to L + W; sides on rows T + 1 to B in
// columns L and L + W; shadow in column L + W + 1 on rows T + 1 to B + 1 and on row B + 2 in
// columns L + 1 to L + W + 1.
struct BoxParameters {
    std::int16_t topRow;        // 0 is corrected to 1
    std::int16_t width;         // the right edge stands in column leftColumn + width
    std::int16_t lastInnerRow;  // above 24 is corrected to 23
    std::int16_t leftColumn;    // 0 is corrected to 1
    std::int16_t foreground;
    std::int16_t background;
    // 0 double, 1 single, 2 double horizontal and single vertical, 3 single horizontal and
    // double vertical; any other style draws no border characters.
    std::int16_t borderStyle;
    // 1 blanks the interior; 0 writes the title in 7 on 0, any other value in the box colours.
    std::int16_t fillFlag;
    std::string title;
    // The shadow is drawn only for 1, a width other than 79 and a title that was written.
    std::int16_t shadowFlag = 0;
    std::int16_t shadowForeground = 8;
    std::int16_t shadowBackground = 8;
};

// Draws a box on the console. Ends with colours 7 on 0. A failing console or text operation
// abandons the routine where it stands: nothing after it is drawn, the colours are left as
// they were at that point, and the corrections made so far stay in `box`. The failure's place
// is the call in the routine, in its own part (kFramedBoxPart).
void drawFramedBox(TextConsole& console, BoxParameters& box);

// The box every screen of the program uses: full width (column 1, width 79), single line,
// filled, without shadow, in `foreground` on `background`, with an empty title.
BoxParameters fullWidthBox(std::int16_t topRow, std::int16_t lastInnerRow, std::int16_t foreground,
                           std::int16_t background);

}  // namespace quenlo
