// SPDX-License-Identifier: MIT
// Drive letters mapped by the environment.
#include "host/posix/drives.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>

namespace quenlo {
namespace {

// The variable `name` set to `value` (or unset) while it lives, as it was after.
class ScopedVariable {
  public:
    ScopedVariable(std::string name, const char* value) : name_(std::move(name)) {
        if (const char* old = ::getenv(name_.c_str())) before_ = old;
        if (value == nullptr) {
            ::unsetenv(name_.c_str());
        } else {
            ::setenv(name_.c_str(), value, 1);
        }
    }
    ~ScopedVariable() {
        if (before_) {
            ::setenv(name_.c_str(), before_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    std::string name_;
    std::optional<std::string> before_;
};

// QUENLO_DRIVE_X in capitals or in small letters, the capital one first; set to the empty
// text, a variable maps nothing and the other is asked.
TEST(Drives, TheVariableOfEitherCaseMapsTheDriveTheCapitalOneFirst) {
    struct Case {
        const char* capital;  // QUENLO_DRIVE_Q; nullptr: not set
        const char* small;    // QUENLO_DRIVE_q
        std::string mapped;
    };
    const Case cases[] = {
        {"/capital", nullptr, "/capital"},
        {nullptr, "/small", "/small"},
        {"/capital", "/small", "/capital"},
        {"", "/small", "/small"},
        {"", "", ""},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.capital ? c.capital : "(unset)") + ", " +
                     (c.small ? c.small : "(unset)"));
        const ScopedVariable capital("QUENLO_DRIVE_Q", c.capital);
        const ScopedVariable small("QUENLO_DRIVE_q", c.small);
        EXPECT_EQ(environmentDrive('Q'), c.mapped);
    }
    EXPECT_EQ(driveVariable('C'), "QUENLO_DRIVE_C");
}

}  // namespace
}  // namespace quenlo
