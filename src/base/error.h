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

// The codes the program raises or explains, each named after its standard text (messageText).
namespace codes {
inline constexpr ErrorCode kOutOfData = 4;
inline constexpr ErrorCode kIllegalFunctionCall = 5;
inline constexpr ErrorCode kOutOfStringSpace = 14;
inline constexpr ErrorCode kBadFileNameOrNumber = 52;
inline constexpr ErrorCode kFileNotFound = 53;
inline constexpr ErrorCode kBadFileMode = 54;
inline constexpr ErrorCode kFileAlreadyOpen = 55;
inline constexpr ErrorCode kDeviceIoError = 57;
inline constexpr ErrorCode kDiskFull = 61;
inline constexpr ErrorCode kInputPastEndOfFile = 62;
inline constexpr ErrorCode kBadRecordNumber = 63;
inline constexpr ErrorCode kBadFileName = 64;
inline constexpr ErrorCode kTooManyFiles = 67;
inline constexpr ErrorCode kDeviceUnavailable = 68;
inline constexpr ErrorCode kPermissionDenied = 70;
inline constexpr ErrorCode kDiskNotReady = 71;
inline constexpr ErrorCode kDiskMediaError = 72;
inline constexpr ErrorCode kPathFileAccessError = 75;
inline constexpr ErrorCode kPathNotFound = 76;
}  // namespace codes

// A part of the program as the fallback report names it: its module name, 8 characters
// padded with blanks, and the segment that the addresses of its places start with. Each part
// is given its tag in the code, so that the report never depends on how a source file is
// named or where it was built.
struct ProgramPart {
    std::string_view moduleName;
    std::uint16_t segment;
    bool operator==(const ProgramPart&) const = default;
};

// The main part: the driver, the title panel, the error reporter, and every operation they
// call. Only the box routine is a part of its own (screen/framed_box.h).
inline constexpr ProgramPart kMainPart{"QUENLO  ", 0x7196};
static_assert(kMainPart.moduleName.size() == 8);

// Where a failing operation stands in the program: the part that holds it and the line of
// the call. Operations take a `Where` defaulted to `Where::current()`, which the compiler
// fills in with the line of the call site, so a failure names the line that called the
// failing operation; a part other than the main part passes its own tag, a constant that
// outlives every place.
class Where {
  public:
    static constexpr Where current(const ProgramPart& part = kMainPart,
                                   unsigned line = __builtin_LINE()) {
        return Where(part, line);
    }
    constexpr Where() = default;
    constexpr const ProgramPart& part() const { return *part_; }
    constexpr unsigned line() const { return line_; }

  private:
    constexpr Where(const ProgramPart& part, unsigned line) : part_(&part), line_(line) {}
    const ProgramPart* part_ = &kMainPart;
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
