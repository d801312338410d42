// SPDX-License-Identifier: MIT
// The terminal of a Windows run: the objects that play its roles, on the process's console as
// it is when the host starts. The console's modes, code pages, cursor and text attribute are
// put back on every way out.
#pragma once

#include "host/terminal.h"
#include "host/windows/cell_console.h"
#include "host/windows/console.h"
#include "host/windows/console_events.h"
#include "host/windows/live_output.h"
#include "host/windows/streams.h"

namespace quenlo {

struct WindowsTerminal {
    WindowsTerminal() { takeConsole(); }

    // Every role the console has, as a run is given it: a console of cells only where it
    // shows cells only; no queue of output, which a console has not.
    Terminal terminal() {
        return Terminal{streams,       events,  live,
                        live,          nullptr, showsCellsOnly() ? &cells : nullptr,
                        colourWanted()};
    }

    WindowsStreams streams;
    WindowsEvents events;
    WindowsLiveConsole live;
    WindowsCellConsole cells;
};

}  // namespace quenlo
