// SPDX-License-Identifier: MIT
// The size of a terminal, and a place on it. Rows and columns count from 1. The console model,
// the renderer and the hosts' terminals all speak of these.
#pragma once

namespace quenlo {

// The rows and columns a terminal shows; 80 x 25 unless it says otherwise.
struct TerminalSize {
    int rows = 25;
    int columns = 80;
    bool operator==(const TerminalSize&) const = default;
};

// The place of one cell.
struct CellPlace {
    int row = 1;
    int column = 1;
    bool operator==(const CellPlace&) const = default;
};

}  // namespace quenlo
