// The process's standard streams and its terminal, behind one interface, so that tests can
// run a whole conversion in-process and read what it showed.
#pragma once

#include <cstdint>
#include <string_view>

namespace quenlo {

struct TerminalSize {
    int rows = 25;
    int columns = 80;
};

class Terminal {
  public:
    virtual ~Terminal() = default;

    virtual bool stdoutIsTerminal() = 0;
    virtual bool stdinIsTerminal() = 0;
    virtual void writeStdout(std::string_view bytes) = 0;
    virtual TerminalSize terminalSize() = 0;
    // Waits briefly, discards typed-ahead keys, then waits for one key press without echo.
    virtual void waitForKey() = 0;
    // While the program draws live: the bytes that put the terminal back as it was, written
    // on SIGINT, SIGTERM and SIGHUP before the process ends with status 128 + signal.
    virtual void setInterruptRestore(std::string_view bytes) = 0;
    // Milliseconds from an arbitrary start, never going back.
    virtual std::uint64_t monotonicMillis() = 0;
    // Whether colour sequences are wanted (NO_COLOR not set).
    virtual bool colorWanted() = 0;
};

}  // namespace quenlo
