// SPDX-License-Identifier: MIT
// The process's standard streams and its terminal, behind one role for each client, so that a
// test gives a client only what it uses and reads what it did:
//
// - StandardStreams: which streams are terminals, and the writes to standard output and
//   standard error (the run, its standard output, the display);
// - ProcessEvents: what reaches the process from outside while it runs (signals on POSIX,
//   console control events on Windows), recorded by the host and taken by the run as events,
//   how an interrupt is met, and the key wait (the run);
// - LiveDrawing: the terminal's size and the span of live drawing on it (the display);
// - FrameDelivery: the frame writer's thread, and the bytes that hand the terminal back should
//   an event come while a frame is on its way (the frame writer);
// - OutputQueue: the output on its way to a terminal, which can be thrown away (the frame
//   writer; a terminal of POSIX only: a console shows what was written at once);
// - CellConsole: a console that shows the screen cell by cell and takes no escape sequences,
//   which only an old Windows console is (the display).
//
// A role a platform does not have is absent from its Terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "base/terminal_geometry.h"

namespace quenlo {

// How a write to standard output went.
enum class OutputOutcome {
    Written,  // every byte was taken
    Full,     // the device or medium is full
    Failed,   // any other failure: a closed pipe, an input/output error, ...
    // Not all written, and no failure: the terminal was not the program's to write to (the
    // process in the background, or stopped meanwhile), or it took no bytes for a while
    // (output stopped with Ctrl-S). What it shows is not known.
    Withheld,
};

struct OutputResult {
    OutputOutcome outcome = OutputOutcome::Written;
    std::string reason;  // the host's own text for a failure
};

class StandardStreams {
  public:
    virtual ~StandardStreams() = default;

    // Standard output is a terminal the program can draw the screen on. On POSIX that also
    // needs TERM set and not "dumb": a terminal without it gets the screen as output that is
    // not a terminal does.
    virtual bool stdoutIsDrawable() = 0;
    // Standard output is the console, a terminal whatever TERM says.
    virtual bool stdoutIsConsole() = 0;
    virtual bool stdinIsTerminal() = 0;
    virtual bool stderrIsTerminal() = 0;
    // Writes all of `bytes`, waiting as long as the output takes. While live, only the thread
    // started by FrameDelivery::startThread writes.
    virtual OutputResult writeStdout(std::string_view bytes) = 0;
    virtual void writeStderr(std::string_view bytes) = 0;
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
    // A data file may be open: the first interrupt is only recorded, for the run to take
    // (TerminalEvents::interruptStatus); a second request ends the process at once.
    Record,
};

// After a first interrupt, one within this time is the same request sent twice and is met as
// the first was: a supervisor such as `timeout` signals the process and then its process
// group, and a terminal's Ctrl-C reaches every process of its group. Only an interrupt later
// than this is a second request (a user's second Ctrl-C at a run that hangs), which ends the
// process at once, with the first one's status.
inline constexpr long long kSameRequestMillis = 500;

// Whether an interrupt at `nowMillis` is a second request after a first at `firstMillis`.
constexpr bool asksAgain(long long firstMillis, long long nowMillis) {
    return nowMillis - firstMillis >= kSameRequestMillis;
}

// The run's: how interrupts are met, the events, and the key wait.
class ProcessEvents {
  public:
    virtual ~ProcessEvents() = default;

    // How interrupts are met from now on (EndAtOnce until the first call).
    virtual void setInterruptHandling(InterruptHandling mode) = 0;
    virtual TerminalEvents takeEvents() = 0;
    // Waits briefly, discards typed-ahead keys, then waits for one key press without echo.
    virtual void waitForKey() = 0;
};

// The display's: the terminal standard output shows, while it is drawn on live.
class LiveDrawing {
  public:
    virtual ~LiveDrawing() = default;

    // The rows and columns of the terminal standard output shows.
    virtual TerminalSize size() = 0;
    // Live drawing begins: typed keys are not echoed and no line editing is done, while the
    // interrupt keys still interrupt. A stop (Ctrl-Z) hands the terminal back (its modes and
    // the restore bytes) before the process stops; on continuing the modes are set again and
    // `resumed` is reported.
    virtual void beginLive() = 0;
    // The terminal's modes as they were before beginLive (or before the first cells shown).
    virtual void endLive() = 0;
};

// The frame writer's: what it needs besides standard output to bring frames to the terminal.
class FrameDelivery {
  public:
    virtual ~FrameDelivery() = default;

    // The bytes that hand the terminal back from what was drawn so far; written on a stop and
    // when an interrupt ends the process. May be called from the thread of startThread.
    virtual void setRestore(std::string_view bytes) = 0;
    // Runs `body` on a thread of its own that events never interrupt, so that they are all
    // met on the run's own thread. Throws std::system_error when no thread can be started.
    virtual std::thread startThread(std::function<void()> body) = 0;
    // The run is at its end, every data file written: from now on a write to a terminal that
    // takes nothing for a while (its output held with Ctrl-S) waits as long as it takes, as any
    // program's output does, so that the terminal gets the final screen and is handed back
    // whole once its output goes on. A stop, the background or an interrupt still end the wait.
    virtual void waitForHeldOutput() = 0;
};

// The frame writer's, where the terminal has one: the output written to it that has not
// reached it yet.
class OutputQueue {
  public:
    virtual ~OutputQueue() = default;

    // Throws away what was written to the terminal and has not reached it yet, so that what is
    // written next is the next thing it shows: a whole screen drawn again need not wait behind
    // frames it replaces. True when it did; false when there is nothing to throw away (not
    // drawing live, a terminal that is not the program's now).
    virtual bool discard() = 0;
};

// One cell of the screen for a console that shows cells: a character and a PC attribute
// (foreground in bits 0-3, background in bits 4-6, bit 7 blink).
struct ConsoleCell {
    char16_t character = u' ';
    std::uint8_t attribute = 0x07;
};

class CellConsole {
  public:
    virtual ~CellConsole() = default;

    // Puts the 80 x 25 cells, row by row, on the console from its top left corner, in their
    // attributes (in the console's own when colours are not wanted). The cursor stays.
    virtual void showCells(std::span<const ConsoleCell> cells) = 0;
    // The cursor to `at`; text written to standard output from then on goes there in
    // `attribute`.
    virtual void placeCursor(CellPlace at, std::uint8_t attribute) = 0;
};

// Milliseconds from an arbitrary start, never going back.
using MillisecondClock = std::function<std::uint64_t()>;

// The steady clock of the standard library, as a MillisecondClock.
std::uint64_t steadyMillis();

// Everything a run is given of its terminal: a role for each of its clients.
struct Terminal {
    StandardStreams& streams;
    ProcessEvents& events;
    LiveDrawing& live;
    FrameDelivery& delivery;
    // Set only where the terminal has output on its way that can be thrown away.
    OutputQueue* queue = nullptr;
    // Set only where standard output is a console that shows cells only: nothing is drawn
    // there during the run, and the screen is put there as cells when a report is written and
    // at the end.
    CellConsole* cells = nullptr;
    // Colour sequences are wanted (NO_COLOR is not set).
    bool colour = true;
    MillisecondClock clock = steadyMillis;
};

}  // namespace quenlo
