// Numbered failure codes, their standard texts, and the one way an operation fails.
#pragma once

#include <cstdint>
#include <exception>
#include <source_location>
#include <string>
#include <string_view>

namespace quenlo {

// A failure in the classic numbering: 0 means none, operations raise 1 to 255.
using ErrorCode = std::int16_t;

// Where a failing operation stands in the program.
using Where = std::source_location;

// The one exception type of the program: a raised code and the place that raised it.
class QuenloError : public std::exception {
public:
    QuenloError(ErrorCode code, Where where) : code_(code), where_(where) {}
    ErrorCode code() const { return code_; }
    const Where& where() const { return where_; }
    const char* what() const noexcept override { return "quenlo error"; }

private:
    ErrorCode code_;
    Where where_;
};

// Abandons the running step: every failing operation ends here. Callers pass their own
// place down (see the `where` parameters) so the report names the caller's line.
[[noreturn]] void raiseError(ErrorCode code, Where where = Where::current());

// The standard text of a code; a code without a row of its own reads "Unprintable error".
std::string_view messageText(int code);

// The module name used in the fallback report for a place: 8 characters, blank padded.
std::string moduleName(const Where& where);

// True when the place belongs to the main part of the program (driver, panel, reporter).
bool isMainModule(const Where& where);

// The place as two groups of four upper-case hexadecimal digits, "XXXX:XXXX". The first group
// identifies the source file, the second its line, so it is stable from build to build.
std::string locationText(const Where& where);

}  // namespace quenlo
