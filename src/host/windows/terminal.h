// SPDX-License-Identifier: MIT
// The standard handles, the console, its control events and the clock on Windows.
//
// Standard output is a terminal when it is a console (GetConsoleMode succeeds; the NUL
// device is a character device too, but no console). Drawing live turns virtual-terminal
// processing and the UTF-8 output code page on; a console that refuses virtual-terminal
// processing shows only cells (WriteConsoleOutputW). The live output is cut into pieces that
// Wine's console passes through unchanged as well (console_pieces.h).
//
// Events met through SetConsoleCtrlHandler: Ctrl-C and Ctrl-Break as an interrupt with status
// 130, closing the console 129, the end of the session 143 (see InterruptHandling). The
// console's modes, code pages, cursor and text attribute are put back on every way out.
#pragma once

#include "host/terminal.h"

namespace quenlo {

class WindowsTerminal : public StandardStreams,
                        public ProcessEvents,
                        public LiveDrawing,
                        public FrameDelivery,
                        public CellConsole {
  public:
    WindowsTerminal();

    bool stdoutIsTerminal() override;
    bool stdinIsTerminal() override;
    bool stderrIsTerminal() override;
    OutputResult writeStdout(std::string_view bytes) override;
    // To a console as UTF-16 text (the bytes taken as UTF-8, as the line is written),
    // elsewhere as the bytes themselves.
    void writeStderr(std::string_view bytes) override;

    TerminalSize size() override;
    void beginLive() override;
    void endLive() override;
    void setRestore(std::string_view bytes) override;
    void setInterruptHandling(InterruptHandling mode) override;
    // A change of the console window's size is noticed at most every tenth of a second.
    TerminalEvents takeEvents() override;
    void waitForKey() override;
    std::thread startThread(std::function<void()> body) override;

    // Standard output is a console that takes no escape sequences (virtual-terminal
    // processing refused): it is given the screen as cells.
    bool showsCellsOnly();
    void showCells(std::span<const ConsoleCell> cells) override;
    void placeCursor(CellPlace at, std::uint8_t attribute) override;

    // Every role of this terminal, as a run is given it: a console of cells only where it
    // shows cells only.
    Terminal terminal();
};

// Whether colour sequences are wanted: NO_COLOR is not set, or set to the empty text.
bool colourWanted();

// What a console control event asks for: the exit status of an interrupt, 0 for an event
// that is not one. The handler's own decision, exposed so that tests can call it for the
// events Wine cannot produce.
int interruptStatusOfControlEvent(unsigned long event);

// The console control handler itself: true when it took the event.
bool handleControlEvent(unsigned long event);

}  // namespace quenlo
