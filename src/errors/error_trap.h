// The one error trap of a run, the fallback report for the failures it does not take,
// and the closing of files that every end of a run goes through.
#pragma once

#include <string>

#include "errors/error_code.h"
#include "errors/file_ops.h"

namespace quenlo {

class ErrorTrap {
  public:
    void arm() { armed_ = true; }
    // Records a raised failure. True when the trap takes it (armed, not busy, code 1 to
    // 255): the trap is busy from then on and its target, the error reporter, runs next.
    bool take(ErrorCode code, const Where& where);
    ErrorCode currentCode() const { return code_; }
    const Where& place() const { return place_; }
    bool busy() const { return busy_; }
    // The first steps of ending a run: the code cleared, the trap busy for good.
    void beginEnding() {
        code_ = 0;
        busy_ = true;
        ending_ = true;
    }
    // After a fallback report the end goes on with the code kept.
    void continueEnding() {
        busy_ = true;
        ending_ = true;
    }
    bool ending() const { return ending_; }

  private:
    bool armed_ = false;
    bool busy_ = false;
    bool ending_ = false;
    ErrorCode code_ = 0;
    Where place_{};
};

// The plain report of a failure the trap does not take: a line break, the standard text,
// " in ", "line 0 of " for the main part, "module ", the module name, " at address ", the
// location, a line break.
std::string fallbackReport(ErrorCode code, const Where& where);

// The end of every run: on its first entry the code is cleared and the trap busy; then every
// open file is closed, storing what its block holds. A failure raises as any other, and
// calling it again goes on with the files not closed yet.
void endRun(ErrorTrap& trap, FileTable& files);

}  // namespace quenlo
