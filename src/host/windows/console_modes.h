// SPDX-License-Identifier: MIT
// The console's modes the run changes, and puts back on every way out: for live drawing the
// output's virtual-terminal processing, the UTF-8 output code page and the console's own
// cursor hidden; the input without line editing and echo (Ctrl-C still an interrupt), for
// live drawing and the key wait; the text attribute the cell console sets.
#pragma once

#include "host/windows/console.h"

namespace quenlo {

// The output's modes for live drawing. Under `output`.
void setLiveModes(Console& c);

// The console's input without line editing and echo, Ctrl-C still an interrupt, until the
// console is handed back; false when there is no console input to set. Under `output`.
bool quietInput(Console& c);

// Hands the console back: the cursor where the live output left it and shown as before, the
// modes, the code page and the text attribute as they were. Under `output`.
void handBack(Console& c);

}  // namespace quenlo
