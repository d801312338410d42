// SPDX-License-Identifier: MIT
// Numbered failure codes, their standard texts, and the one way an operation fails.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace quenlo {

// A failure in the classic numbering: 0 means none, operations raise 1 to 255.
using ErrorCode = std::int16_t;

// Where a failing operation stands in the program: its source file and line. Operations
// take a `Where` defaulted to `Where::current()`, which the compiler fills in at the call
// site, so a failure names the line that called the failing operation.
//
// This is not std::source_location because clang 14 with libstdc++ has none; the builtins it
// rests on are known to GCC, clang and MSVC alike.
class Where {
  public:
    static constexpr Where current(const char* file = __builtin_FILE(),
                                   unsigned line = __builtin_LINE()) {
        return Where(file, line);
    }
    constexpr Where() = default;
    constexpr const char* file_name() const { return file_; }
    constexpr unsigned line() const { return line_; }

  private:
    constexpr Where(const char* file, unsigned line) : file_(file), line_(line) {}
    const char* file_ = "";
    unsigned line_ = 0;
};

// The one exception type of the program: a raised code and the place that raised it, and for
// the message a script reads, what failed and the host's own words for why.
class QuenloError : public std::exception {
  public:
    QuenloError(ErrorCode code, Where where, std::string subject = {}, std::string reason = {})
        : code_(code), where_(where), subject_(std::move(subject)), reason_(std::move(reason)) {}
    ErrorCode code() const { return code_; }
    const Where& where() const { return where_; }
    // What failed: a file's name as the user gave it, or "record N"; empty when unknown.
    const std::string& subject() const { return subject_; }
    // The host's error text for the failure; empty when the host gave none.
    const std::string& reason() const { return reason_; }
    const char* what() const noexcept override { return "quenlo error"; }

  private:
    ErrorCode code_;
    Where where_;
    std::string subject_;
    std::string reason_;
};

// Abandons the running step: every failing operation ends here. Callers pass their own
// place down (see the `where` parameters) so the report names the caller's line.
[[noreturn]] void raiseError(ErrorCode code, Where where = Where::current());
// The same, naming what failed and, when the host gave one, its reason.
[[noreturn]] void raiseError(ErrorCode code, std::string subject, std::string reason,
                             Where where = Where::current());

// The standard text of a code; a code without a row of its own reads "Unprintable error".
std::string_view messageText(int code);

}  // namespace quenlo
