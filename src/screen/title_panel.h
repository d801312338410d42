// The fixed top of the screen during a conversion: the framed panel on rows 1 to 10 with the
// title line, the DIR.LST path label and the four progress labels, and the information line
// on row 11.
#pragma once

#include <string>

#include "screen/text_console.h"

namespace quenlo {

// Clears the screen and draws the panel. The driver writes the values afterwards: the DIR.LST
// path from row 4, column 35, and the record's fields on rows 6 to 9. Leaves colour 14 on 1
// set, the colour of those values.
void TitlePanel(TextConsole& console, const std::string& version);

}  // namespace quenlo
