// SPDX-License-Identifier: MIT
// Live drawing on the console: virtual-terminal processing and the UTF-8 output code page on
// for the run, the output cut into pieces that Wine's console passes through unchanged as
// well (console_pieces.h), and the bytes that hand the console back when an interrupt ends the
// process.
#pragma once

#include <functional>
#include <string_view>
#include <thread>

#include "host/terminal.h"
#include "host/windows/console.h"

namespace quenlo {

// Which live output gives way to an interrupt that ends the process.
enum class Yield { ToInterrupt, Never };

// Writes live output cut into pieces; 0, or the error that stopped it. Output that yields to
// an interrupt stops before the next piece once one is ending the process. Under `output`.
DWORD writeLive(Console& c, std::string_view bytes, Yield yield = Yield::ToInterrupt);

// Puts the console's own cursor at `at` (from 1) in the window, the terminal's cursor with it.
void placeConsoleCursor(Console& c, CellPlace at);

// The live roles of the console: the display's (size, the span of live drawing) and the
// frame writer's (the restore bytes, its thread). A console has no queue of output on its
// way: what was written is shown.
class WindowsLiveConsole : public LiveDrawing, public FrameDelivery {
  public:
    TerminalSize size() override;
    void beginLive() override;
    void endLive() override;
    void setRestore(std::string_view bytes) override;
    std::thread startThread(std::function<void()> body) override;
    // The console holds no output (it has no Ctrl-S): nothing to wait for.
    void waitForHeldOutput() override {}
};

}  // namespace quenlo
