// SPDX-License-Identifier: MIT
// The operations on texts that fail: a text of n blanks, and joining two texts.
#include "base/text_ops.h"

#include <gtest/gtest.h>

#include <string>

#include "support/raised_code.h"

namespace quenlo::test {
namespace {

TEST(TextOps, BlanksOfANegativeCountAre5) {
    EXPECT_EQ(blanks(0), "");
    EXPECT_EQ(blanks(3), "   ");
    EXPECT_EQ(raisedCode([] { blanks(-1); }), 5);
}

TEST(TextOps, JoiningPast32767BytesIs5AndLeavesTheTextAsItWas) {
    std::string text(32000, 'a');
    EXPECT_EQ(raisedCode([&] { appendText(text, std::string(800, 'b')); }), 5);
    EXPECT_EQ(text, std::string(32000, 'a'));
    // Up to the limit itself the texts are joined.
    appendText(text, std::string(767, 'b'));
    EXPECT_EQ(text.size(), 32767u);
    EXPECT_EQ(text.substr(31999, 2), "ab");
    EXPECT_EQ(raisedCode([&] { appendText(text, "c"); }), 5);
}

}  // namespace
}  // namespace quenlo::test
