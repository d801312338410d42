// The standard streams, the terminal, the interrupt signals and the clock of a POSIX host.
#pragma once

#include "host/terminal.h"

namespace quenlo {

class PosixTerminal : public Terminal {
  public:
    bool stdoutIsTerminal() override;
    bool stdinIsTerminal() override;
    void writeStdout(std::string_view bytes) override;
    TerminalSize terminalSize() override;
    void waitForKey() override;
    void setInterruptRestore(std::string_view bytes) override;
    std::uint64_t monotonicMillis() override;
    bool colorWanted() override;
};

}  // namespace quenlo
