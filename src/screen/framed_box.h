// The one box routine of the program: frame, optional fill, centred title and shadow.
#pragma once

#include <cstdint>
#include <string>

#include "screen/text_console.h"

namespace quenlo {

// The integer nearest to x, a tie going to the even integer (2.5 -> 2, 5.5 -> 6). Box
// positions computed from halved values are brought to whole cells with it.
int nearestEven(double x);

// Draws a box on the console. Every parameter is the caller's variable: the top row, the left
// column, the last inner row and the width are corrected in place, and the title is emptied
// once it has been written.
//
// Geometry after the corrections (T top row, L left column, W width, B last inner row): top
// edge on row T and bottom edge on row B + 1, columns L to L + W; sides on rows T + 1 to B in
// columns L and L + W; shadow in column L + W + 1 on rows T + 1 to B + 1 and on row B + 2 in
// columns L + 1 to L + W + 1.
//
// borderStyle 0 double, 1 single, 2 double horizontal and single vertical, 3 single horizontal
// and double vertical; any other style draws no border characters. fillFlag 1 blanks the
// interior; fillFlag 0 writes the title in 7 on 0, any other value in the box colours. The
// shadow is drawn only for shadowFlag 1, a width other than 79 and a title that was written.
//
// Ends with colours 7 on 0. A failing console or text operation abandons the routine where it
// stands: nothing after it is drawn and the colours are left as they were at that point.
void FramedBox(TextConsole& console, std::int16_t& topRow, std::int16_t& width,
               std::int16_t& lastInnerRow, std::int16_t& leftColumn, std::int16_t& foreground,
               std::int16_t& background, std::int16_t& borderStyle, std::int16_t& fillFlag,
               std::string& title, std::int16_t& shadowFlag, std::int16_t& shadowForeground,
               std::int16_t& shadowBackground);

// The box every screen of the program uses: full width (column 1, width 79), single line,
// filled, without shadow, in `foreground` on `background`. `title` is the caller's variable,
// emptied once written, as with FramedBox.
void FullWidthBox(TextConsole& console, std::int16_t topRow, std::int16_t lastInnerRow,
                  std::int16_t foreground, std::int16_t background, std::string& title);

}  // namespace quenlo
