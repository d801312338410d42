/*
 * Decides whether a raised failure goes to the reporter, words the report otherwise, and closes
 * the files.
 */
#include "errors/error_trap.h"

namespace quenlo {

bool ErrorTrap::take(ErrorCode code, const Where& where) {
    // Recorded even when refused: 300 returns false yet becomes currentCode().
    code_ = code;
    place_ = where;
    if (!armed_ || busy_ || code < 1 || code > 255) return false;
    busy_ = true;
    return true;
}

std::string fallbackReport(ErrorCode code, const Where& where) {
    std::string report = "\r\n";
    report += messageText(code);
    report += " in ";
    if (isMainModule(where)) report += "line 0 of ";
    report += "module ";
    report += moduleName(where);
    report += " at address ";
    report += locationText(where);
    report += "\r\n";
    return report;
}

void endRun(ErrorTrap& trap, FileTable& files) {
    // A repeated call must not zero the code of a failure raised by closeAll().
    if (!trap.ending()) trap.beginEnding();
    files.closeAll();
}

}  // namespace quenlo
