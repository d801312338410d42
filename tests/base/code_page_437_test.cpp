// SPDX-License-Identifier: MIT
// Code page 437 names as UTF-16 for the system, and the command line's UTF-16 back to code
// page 437 bytes.
#include "base/code_page_437.h"

#include <gtest/gtest.h>

#include <string>

namespace quenlo::test {
namespace {

TEST(CodePage437, EveryByteMakesTheRoundTrip) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
    const std::u16string text = codePage437ToUtf16(all);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(utf16ToCodePage437(text), all);
    // No two bytes share a character.
    for (int a = 128; a < 256; ++a) {
        for (int b = a + 1; b < 256; ++b) EXPECT_NE(text[a], text[b]) << a << " and " << b;
    }
}

TEST(CodePage437, NamesOfABoardAreTheirCharacters) {
    // C:\BBS\MÜLL\DIR.LST as the board wrote it, and the box drawing and Greek of the upper half.
    EXPECT_EQ(codePage437ToUtf16("C:\\BBS\\M\x9aLL\\DIR.LST"), u"C:\\BBS\\MÜLL\\DIR.LST");
    EXPECT_EQ(codePage437ToUtf16("\x80\x81\x9b\xc9\xcd\xe1\xe3\xfd\xfe\xff"), u"Çü¢╔═ßπ²■\u00a0");
    EXPECT_EQ(codePage437ToUtf16("\x7f\x01\x1a"), u"\u007f\u0001\u001a");  // ASCII as it is
}

// What the screen shows for a character it has no glyph for: a name from the command line
// is opened by the system's own text, only shown so.
TEST(CodePage437, CharactersItLacksBecomeABlackSquare) {
    struct Case {
        const char* what;
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {"letters it has", u"Müll Çà", "M\x81ll \x80\x85"},
        {"the euro sign", u"a\u20acb",
         "a\xfe"
         "b"},
        {"an ideograph", u"\u4e2d.cfg", "\xfe.cfg"},
        {"letters it has only without their marks", u"\u0141\u00f3d\u017a",
         "\xfe\xa2"
         "d\xfe"},
        {"a character beyond the basic plane is one", u"x\U0001F600y", "x\xfey"},
        {"the last character of the last plane is one", u"x\U0010FFFDy", "x\xfey"},
        {"the first beyond the basic plane, its second half the lowest", u"x\U00010000y", "x\xfey"},
        {"a lone high surrogate", std::u16string(u"a") + char16_t{0xD83D} + u"b",
         "a\xfe"
         "b"},
        {"a lone low surrogate", std::u16string(u"a") + char16_t{0xDE00}, "a\xfe"},
        {"the no-break space", u"\u00a0", "\xff"},
        {"the black square itself", u"\u25a0", "\xfe"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf16ToCodePage437(c.text), c.bytes) << c.what;
    }
}

}  // namespace
}  // namespace quenlo::test
