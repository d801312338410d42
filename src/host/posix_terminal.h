// The standard streams, the terminal, its signals and the clock of a POSIX host.
//
// Signals met: SIGINT, SIGTERM, SIGHUP and SIGQUIT as interrupts (see InterruptHandling);
// SIGTSTP, SIGTTIN and SIGTTOU hand the terminal back and stop the process with the signal's
// own default action; SIGCONT sets the terminal up again and reports `resumed`; SIGWINCH
// reports `resized`. A signal ignored when the program starts (nohup, a background job
// without job control) stays ignored. The handlers are installed by the first
// setInterruptHandling or beginLive and stay for the rest of the process.
#pragma once

#include "host/posix_calls.h"
#include "host/terminal.h"

namespace quenlo {

class PosixTerminal : public Terminal {
  public:
    PosixTerminal();
    // `calls` is the system's own table but in tests that script the system's answers. The
    // signal handlers write with the table of the terminal that last set them up.
    explicit PosixTerminal(const PosixCalls& calls);

    bool stdoutIsTerminal() override;
    bool stdinIsTerminal() override;
    bool stderrIsTerminal() override;
    OutputResult writeStdout(std::string_view bytes) override;
    void writeStderr(std::string_view bytes) override;
    TerminalSize terminalSize() override;
    void waitForKey() override;
    void beginLive() override;
    void endLive() override;
    void setRestore(std::string_view bytes) override;
    void setInterruptHandling(InterruptHandling mode) override;
    TerminalEvents takeEvents() override;
    // The thread starts with every signal above blocked, so they are met on the run's thread.
    std::thread startThread(std::function<void()> body) override;
    std::uint64_t monotonicMillis() override;
    bool colorWanted() override;

  private:
    const PosixCalls& calls_;
};

}  // namespace quenlo
