// SPDX-License-Identifier: MIT
#include "host/windows/console_modes.h"

#include "host/windows/live_output.h"

namespace quenlo {

void setLiveModes(Console& c) {
    // All flags go in one call on top of the mode noted at the start. If the console refuses it,
    // modeChanged is false and handBack leaves the mode alone.
    c.modeChanged = ::SetConsoleMode(c.out, c.outMode | ENABLE_PROCESSED_OUTPUT |
                                                ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                                DISABLE_NEWLINE_AUTO_RETURN) != 0;
    c.codePageChanged = ::SetConsoleOutputCP(CP_UTF8) != 0;
    // Hidden by the console itself, not only by an escape sequence: Wine's console shows the
    // cursor again after every write otherwise.
    CONSOLE_CURSOR_INFO hidden = c.cursorInfo;
    // Only the copy is changed: cursorInfo keeps the visibility that handBack puts back.
    hidden.bVisible = FALSE;
    c.cursorHidden = ::SetConsoleCursorInfo(c.out, &hidden) != 0;
}

bool quietInput(Console& c) {
    if (!c.inConsole) return false;
    // The live run and the key wait share this flag, so a second call changes nothing. After a
    // refused change it stays false, and the next call tries again.
    if (!c.inModeChanged) {
        c.inModeChanged =
            ::SetConsoleMode(c.in, (c.inMode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) |
                                       ENABLE_PROCESSED_INPUT) != 0;
    }
    return true;
}

void handBack(Console& c) {
    // Done before live is cleared below, as only live output has a cursor place to keep.
    if (c.live) placeConsoleCursor(c, c.pieces.cursor());
    if (c.cursorHidden) ::SetConsoleCursorInfo(c.out, &c.cursorInfo);
    if (c.modeChanged) ::SetConsoleMode(c.out, c.outMode);
    if (c.codePageChanged) ::SetConsoleOutputCP(c.outputCodePage);
    if (c.attributeChanged) ::SetConsoleTextAttribute(c.out, c.attribute);
    if (c.inModeChanged) ::SetConsoleMode(c.in, c.inMode);
    // With the flags cleared, a second handBack undoes nothing twice.
    c.live = c.cursorHidden = c.modeChanged = c.codePageChanged = c.attributeChanged = false;
    c.inModeChanged = false;
}

}  // namespace quenlo
