// SPDX-License-Identifier: MIT
// A console that refuses virtual-terminal processing shows only cells: it is given the screen
// cell by cell (WriteConsoleOutputW), and its cursor and text attribute are set for the text
// written after.
#pragma once

#include "host/terminal.h"

namespace quenlo {

// Standard output is a console that takes no escape sequences (virtual-terminal processing
// refused): it is given the screen as cells.
bool showsCellsOnly();

class WindowsCellConsole : public CellConsole {
  public:
    void showCells(std::span<const ConsoleCell> cells) override;
    void placeCursor(CellPlace at, std::uint8_t attribute) override;
};

}  // namespace quenlo
