// SPDX-License-Identifier: MIT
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

// The place of a call the routine makes: the calling line, in the routine's own part.
constexpr Where inBox(unsigned line = __builtin_LINE()) {
    return Where::current(kFramedBoxPart, line);
}

constexpr std::string_view kShadowCharacter = "\xB0";
constexpr int kHighestBoxRow = 24;
constexpr int kCorrectedLastInnerRow = 23;
constexpr int kFullWidth = 79;

// Where a box stands once corrected: T top row, L left column, W width, B last inner row.
struct BoxPlace {
    int top;
    int left;
    int width;
    int last;
};

// Row and column 0 stand for the first one; negative values are left to fail when drawn. A
// box must leave room below it; 24 itself is let through unchanged.
void correctTopLeftAndLastRow(BoxParameters& box) {
    if (box.topRow == 0) box.topRow = 1;
    if (box.leftColumn == 0) box.leftColumn = 1;
    if (box.lastInnerRow > kHighestBoxRow) box.lastInnerRow = kCorrectedLastInnerRow;
}

// The right edge must not pass column 80.
void correctWidth(BoxParameters& box) {
    if (box.leftColumn + box.width > kScreenColumns) {
        box.width = static_cast<std::int16_t>(kScreenColumns - box.leftColumn);
    }
}

// The W - 1 horizontal characters between the corners of an edge.
void writeHorizontals(TextConsole& console, const BorderSet& border, const BoxPlace& place) {
    for (int i = 1; i <= place.width - 1; ++i) console.write(border.horizontal);
}

// Written on from the cursor the routine placed on the top left corner.
void drawTopEdge(TextConsole& console, const BorderSet& border, const BoxPlace& place) {
    console.write(border.topLeft);
    writeHorizontals(console, border, place);
    console.writeLine(border.topRight);
}

void drawSides(TextConsole& console, const BorderSet& border, const BoxPlace& place) {
    for (int r = place.top + 1; r <= place.last; ++r) {
        console.locate(r, place.left, inBox());
        console.writeLine(border.vertical);
        console.locate(r, place.left + place.width, inBox());
        console.writeLine(border.vertical);
    }
}

// Without a line end, so that a box on the last rows does not scroll.
void drawBottomEdge(TextConsole& console, const BorderSet& border, const BoxPlace& place) {
    console.locate(place.last + 1, place.left, inBox());
    console.write(border.bottomLeft);
    writeHorizontals(console, border, place);
    console.write(border.bottomRight);
}

// The interior only, after the frame, so the border is never overwritten. The blank text is
// made per row: a width of 0 or less fails here at the first row.
void fillInterior(TextConsole& console, const BoxPlace& place) {
    for (int r = place.top + 1; r <= place.last; ++r) {
        console.locate(r, place.left + 1, inBox());
        console.writeLine(blanks(place.width - 1, inBox()));
    }
}

// Centred in the interior rows T + 1 to B, in 7 on 0 when the box is not filled; the title is
// emptied once written.
void writeTitle(TextConsole& console, BoxParameters& box, const BoxPlace& place) {
    const auto titleLength = static_cast<long>(box.title.size());
    if (box.fillFlag == 0) console.setColor(7, 0, inBox());
    const int titleRow = nearestEven((place.top + place.last) / 2.0 + 0.5);
    const int titleColumn = nearestEven(place.width / 2.0 + place.left) -
                            nearestEven(static_cast<double>(titleLength) / 2.0);
    console.locate(titleRow, titleColumn, inBox());
    console.writeLine(box.title);
    box.title.clear();
}

// Right of the frame on rows T + 1 to B + 1, then below it from column L + 1 to L + W + 1.
void drawShadow(TextConsole& console, const BoxParameters& box, const BoxPlace& place) {
    console.setColor(box.shadowForeground, box.shadowBackground, inBox());
    for (int r = place.top + 1; r <= place.last + 1; ++r) {
        console.locate(r, place.left + place.width + 1, inBox());
        console.write(kShadowCharacter);
    }
    console.locate(place.last + 2, place.left + 1, inBox());
    for (int i = 1; i <= place.width + 1; ++i) console.write(kShadowCharacter);
}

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
    correctTopLeftAndLastRow(box);
    console.setColor(box.foreground, box.background, inBox());
    console.locate(box.topRow, box.leftColumn, inBox());
    // After the cursor is placed, so a bad colour or position fails with the width still as
    // the caller gave it.
    correctWidth(box);

    const BoxPlace place{box.topRow, box.leftColumn, box.width, box.lastInnerRow};
    const BorderSet border = borderSet(box.borderStyle);
    drawTopEdge(console, border, place);
    drawSides(console, border, place);
    drawBottomEdge(console, border, place);
    if (box.fillFlag == 1) fillInterior(console, place);
    // A title as long as the width is not written, and then neither is the shadow.
    if (static_cast<long>(box.title.size()) < place.width) {
        writeTitle(console, box, place);
        // A full-width box has no room for a shadow; that is the only guard.
        if (place.width != kFullWidth && box.shadowFlag == 1) drawShadow(console, box, place);
    }
    console.setColor(7, 0, inBox());
}

BoxParameters fullWidthBox(std::int16_t topRow, std::int16_t lastInnerRow, std::int16_t foreground,
                           std::int16_t background) {
    constexpr std::int16_t kSingleLine = 1;
    constexpr std::int16_t kFilled = 1;
    constexpr std::int16_t kNoShadow = 0;
    return BoxParameters{topRow,      kFullWidth, lastInnerRow, 1,         foreground, background,
                         kSingleLine, kFilled,    {},           kNoShadow, 8,          8};
}

}  // namespace quenlo
