#include "screen/framed_box.h"

#include <cmath>
#include <string_view>

#include "base/text_ops.h"

namespace quenlo {

namespace {

// The six border characters of one style, as texts. A style without characters has empty
// texts: the drawing steps still run (cursor moves and line ends included) but put nothing.
struct BorderSet {
    std::string_view topLeft;
    std::string_view horizontal;
    std::string_view topRight;
    std::string_view vertical;
    std::string_view bottomLeft;
    std::string_view bottomRight;
};

BorderSet borderSet(int style) {
    switch (style) {
        case 0:
            return {"\xC9", "\xCD", "\xBB", "\xBA", "\xC8", "\xBC"};
        case 1:
            return {"\xDA", "\xC4", "\xBF", "\xB3", "\xC0", "\xD9"};
        case 2:
            return {"\xD5", "\xCD", "\xB8", "\xB3", "\xD4", "\xBE"};
        case 3:
            return {"\xD6", "\xC4", "\xB7", "\xBA", "\xD3", "\xBD"};
        default:
            return {};
    }
}

constexpr std::string_view kShadowCharacter = "\xB0";
constexpr int kHighestBoxRow = 24;
constexpr int kCorrectedLastInnerRow = 23;

}  // namespace

int nearestEven(double x) {
    const double lower = std::floor(x);
    const double fraction = x - lower;
    double result = lower;
    if (fraction > 0.5) {
        result = lower + 1.0;
    } else if (fraction == 0.5) {
        result = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
    }
    return static_cast<int>(result);
}

void drawFramedBox(TextConsole& console, BoxParameters& box) {
    const std::int16_t lastInnerRowOnEntry = box.lastInnerRow;

    // Row and column 0 stand for the first one; negative values are left to fail below.
    if (box.topRow == 0) box.topRow = 1;
    if (box.leftColumn == 0) box.leftColumn = 1;
    // A box must leave room below it; 24 itself is let through unchanged.
    if (lastInnerRowOnEntry > kHighestBoxRow) box.lastInnerRow = kCorrectedLastInnerRow;

    console.setColor(box.foreground, box.background);
    console.locate(box.topRow, box.leftColumn);

    // The right edge must not pass column 80. This comes after the cursor is placed, so a bad
    // colour or position fails with the width still as the caller gave it.
    if (box.leftColumn + box.width > kScreenColumns) {
        box.width = static_cast<std::int16_t>(kScreenColumns - box.leftColumn);
    }

    const int top = box.topRow;
    const int left = box.leftColumn;
    const int boxWidth = box.width;
    const int last = box.lastInnerRow;
    const BorderSet border = borderSet(box.borderStyle);

    // Top edge, written on from the cursor placed above.
    console.write(border.topLeft);
    for (int i = 1; i <= boxWidth - 1; ++i) console.write(border.horizontal);
    console.writeLine(border.topRight);

    // Sides.
    for (int r = top + 1; r <= last; ++r) {
        console.locate(r, left);
        console.writeLine(border.vertical);
        console.locate(r, left + boxWidth);
        console.writeLine(border.vertical);
    }

    // Bottom edge, without a line end so that a box on the last rows does not scroll.
    console.locate(last + 1, left);
    console.write(border.bottomLeft);
    for (int i = 1; i <= boxWidth - 1; ++i) console.write(border.horizontal);
    console.write(border.bottomRight);

    // Fill the interior only, after the frame, so the border is never overwritten. The blank
    // text is made per row: a width of 0 or less fails here at the first row.
    if (box.fillFlag == 1) {
        for (int r = top + 1; r <= last; ++r) {
            console.locate(r, left + 1);
            console.writeLine(blanks(boxWidth - 1));
        }
    }

    // Title, centred in the interior rows T + 1 to B; one as long as the width is not written,
    // and then neither is the shadow.
    const auto titleLength = static_cast<long>(box.title.size());
    if (titleLength < boxWidth) {
        if (box.fillFlag == 0) console.setColor(7, 0);
        const int titleRow = nearestEven((top + last) / 2.0 + 0.5);
        const int titleColumn = nearestEven(boxWidth / 2.0 + left) -
                                nearestEven(static_cast<double>(titleLength) / 2.0);
        console.locate(titleRow, titleColumn);
        console.writeLine(box.title);
        box.title.clear();

        // A full-width box has no room for a shadow; that is the only guard.
        if (boxWidth != 79 && box.shadowFlag == 1) {
            console.setColor(box.shadowForeground, box.shadowBackground);
            for (int r = top + 1; r <= last + 1; ++r) {
                console.locate(r, left + boxWidth + 1);
                console.write(kShadowCharacter);
            }
            console.locate(last + 2, left + 1);
            for (int i = 1; i <= boxWidth + 1; ++i) console.write(kShadowCharacter);
        }
    }

    console.setColor(7, 0);
}

BoxParameters fullWidthBox(std::int16_t topRow, std::int16_t lastInnerRow, std::int16_t foreground,
                           std::int16_t background) {
    constexpr std::int16_t kFullWidth = 79;
    constexpr std::int16_t kSingleLine = 1;
    constexpr std::int16_t kFilled = 1;
    constexpr std::int16_t kNoShadow = 0;
    return BoxParameters{topRow,      kFullWidth, lastInnerRow, 1,         foreground, background,
                         kSingleLine, kFilled,    {},           kNoShadow, 8,          8};
}

}  // namespace quenlo
