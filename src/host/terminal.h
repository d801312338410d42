// The process's standard streams and its terminal, behind one interface, so that tests can
// run a whole conversion in-process and read what it showed.
//
// What reaches the process from outside while it runs (signals on POSIX, console control
// events on Windows) is recorded by the host and polled by the run as events: an interrupt
// with the exit status it asks for, a resize, a resume after a stop.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

namespace quenlo {

struct TerminalSize {
    int rows = 25;
    int columns = 80;
};

// A place on the 80 x 25 screen, row and column from 1.
struct CellPlace {
    int row = 1;
    int column = 1;
};

// One cell of the screen for a terminal that shows cells: a character and a PC attribute
// (foreground in bits 0-3, background in bits 4-6, bit 7 blink).
struct ConsoleCell {
    char16_t character = u' ';
    std::uint8_t attribute = 0x07;
};

// How a write to standard output went.
enum class OutputOutcome {
    Written,  // every byte was taken
    Full,     // the device or medium is full
    Failed,   // any other failure: a closed pipe, an input/output error, ...
};

struct OutputResult {
    OutputOutcome outcome = OutputOutcome::Written;
    std::string reason;  // the host's own text for a failure
};

// What happened to the process since the last look.
struct TerminalEvents {
    // Not 0 once an interrupt arrived (Ctrl-C, Ctrl-\, a termination request, the terminal
    // closed): the exit status it asks for. It stays set for the rest of the run.
    int interruptStatus = 0;
    // The terminal's size may have changed: its contents are no longer what was drawn.
    bool resized = false;
    // The program was stopped and has continued: the terminal was handed back meanwhile and
    // shows something else; it has been set up for live drawing again.
    bool resumed = false;
};

// How an interrupt is met.
enum class InterruptHandling {
    // Nothing to complete: the terminal's modes and the restore bytes are put back and the
    // process ends at once with the interrupt's status.
    EndAtOnce,
    // A data file may be open: the first interrupt is only recorded, for the run to poll
    // (TerminalEvents::interruptStatus); a second one ends the process at once.
    Record,
};

class Terminal {
  public:
    virtual ~Terminal() = default;

    // Standard output is a terminal the program can draw on. On POSIX that also needs TERM
    // set and not "dumb": a terminal without it is treated as output that is not a terminal.
    virtual bool stdoutIsTerminal() = 0;
    virtual bool stdinIsTerminal() = 0;
    virtual bool stderrIsTerminal() = 0;
    // Writes all of `bytes`, waiting as long as the output takes. While live, only the thread
    // started by startThread writes.
    virtual OutputResult writeStdout(std::string_view bytes) = 0;
    virtual void writeStderr(std::string_view bytes) = 0;
    virtual TerminalSize terminalSize() = 0;
    // Waits briefly, discards typed-ahead keys, then waits for one key press without echo.
    virtual void waitForKey() = 0;

    // Live drawing begins: typed keys are not echoed and no line editing is done, while the
    // interrupt keys still interrupt. A stop (Ctrl-Z) hands the terminal back (its modes and
    // the restore bytes) before the process stops; on continuing the modes are set again and
    // `resumed` is reported.
    virtual void beginLive() = 0;
    // The terminal's modes as they were before beginLive (or before the first showCells or
    // placeCursor).
    virtual void endLive() = 0;
    // The bytes that hand the terminal back from what was drawn so far; written on a stop and
    // when an interrupt ends the process. May be called from the thread of startThread.
    virtual void setRestore(std::string_view bytes) = 0;
    // How interrupts are met from now on (EndAtOnce until the first call).
    virtual void setInterruptHandling(InterruptHandling mode) = 0;
    virtual TerminalEvents takeEvents() = 0;
    // Runs `body` on a thread of its own that events never interrupt, so that they are all
    // met on the run's own thread.
    virtual std::thread startThread(std::function<void()> body) {
        return std::thread(std::move(body));
    }

    // Standard output is a terminal that takes no escape sequences and shows the screen cell by
    // cell (a Windows console without virtual-terminal processing). Nothing is drawn live
    // there: the screen is put there with showCells when a report is written and at the end,
    // and the terminal handed back with endLive.
    virtual bool showsCellsOnly() { return false; }
    // Puts the 80 x 25 cells, row by row, on such a terminal from its top left corner, in their
    // attributes (in the terminal's own when colours are not wanted). The cursor stays.
    virtual void showCells(std::span<const ConsoleCell> cells) { static_cast<void>(cells); }
    // The cursor to `at` on such a terminal; text written to standard output from then on
    // goes there in `attribute`.
    virtual void placeCursor(CellPlace at, std::uint8_t attribute) {
        static_cast<void>(at);
        static_cast<void>(attribute);
    }

    // Milliseconds from an arbitrary start, never going back.
    virtual std::uint64_t monotonicMillis() = 0;
    // Whether colour sequences are wanted (NO_COLOR not set).
    virtual bool colorWanted() = 0;
};

}  // namespace quenlo
