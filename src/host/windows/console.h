// SPDX-License-Identifier: MIT
// Everything the console control handler shares with the rest of the Windows host, in one
// place: the standard handles, what is put back on the way out, how the run meets interrupts
// and what the handler recorded, and the live output under its lock. The handler runs on a
// thread of its own that the system starts for each event; the code that works on each part
// is in the file of its subject (console_events, console_modes, live_output, key_wait,
// cell_console, streams).
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/terminal_geometry.h"
#include "host/console_pieces.h"
#include "host/terminal.h"

namespace quenlo {

struct Console {
    HANDLE in = nullptr;
    HANDLE out = nullptr;
    HANDLE err = nullptr;
    bool inConsole = false;
    bool outConsole = false;
    bool errConsole = false;

    // What is put back on the way out.
    DWORD outMode = 0;
    DWORD inMode = 0;
    UINT outputCodePage = 0;
    CONSOLE_CURSOR_INFO cursorInfo{};
    WORD attribute = 0x07;

    int virtualTerminal = -1;  // -1 not yet tried, 0 refused, 1 possible

    std::atomic<int> handling{static_cast<int>(InterruptHandling::EndAtOnce)};
    std::atomic<int> interruptStatus{0};
    // When the first interrupt came (GetTickCount64), 0 until it is known.
    std::atomic<unsigned long long> firstInterruptMillis{0};
    // An interrupt is ending the process: the live output stops at the next piece, so that
    // the restore bytes get the output however long the frame under way would take.
    std::atomic<bool> ending{false};
    bool handlerInstalled = false;

    // Under `output`: what changed and the cutting of the live output.
    std::timed_mutex output;
    bool live = false;
    bool modeChanged = false;
    bool codePageChanged = false;
    bool cursorHidden = false;
    bool attributeChanged = false;
    bool inModeChanged = false;  // the input's mode, by the live run or the key wait
    ConsolePieces pieces{25, 80};
    std::string restore;

    // The run's thread: the window's size last seen.
    TerminalSize size;
    ULONGLONG sizeLooked = 0;
};

// The one console of the process.
Console& console();

// The standard handles taken, and what is put back on the way out noted, as they are when the
// host starts.
void takeConsole();

bool validHandle(HANDLE handle);

// The window of the console's screen buffer on `out`, or nothing where it has none.
std::optional<SMALL_RECT> windowOf(HANDLE out);

// The rows and columns of that window; 80 x 25 where there is none.
TerminalSize windowSize(HANDLE out);

}  // namespace quenlo
