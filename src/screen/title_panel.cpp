#include "screen/title_panel.h"

#include <array>
#include <string_view>

#include "errors/text_ops.h"
#include "screen/framed_box.h"

namespace quenlo {

namespace {

constexpr std::string_view kTitleLine = "PCBoard DIR.LST to TOVARIN dat file converter - V";

// Row 3: a single line with tee ends that replace the box's side borders.
const std::string kFirstSeparator = "\xC3" + std::string(78, '\xC4') + "\xB4";

// Row 5: the same, with the foot of the column-33 rule (193) as its 33rd character.
const std::string kSecondSeparator =
    "\xC3" + std::string(31, '\xC4') + "\xC1" + std::string(46, '\xC4') + "\xB4";

// Row 4: the label, then the rule (179) on column 33 and one blank before the path.
constexpr std::string_view kPathLabel = "Location of your DIR.LST file  \xB3 ";

// Rows 6 to 9, from column 2: the colons line up on column 33 under the rule.
constexpr std::array<std::string_view, 4> kRowLabels = {
    " Directory path                : ",
    " Disk path                     : ",
    " Directory description         : ",
    " Output file                   : ",
};

// Row 11, below the frame: exactly 80 characters so the whole row takes its colours.
constexpr std::string_view kInformationWords =
    " Writes one numbered TOVARIN .dat file for each directory listed in DIR.LST";

std::string informationLine() {
    std::string line(kInformationWords);
    line.resize(kScreenColumns, ' ');
    return line;
}

}  // namespace

void TitlePanel(TextConsole& console, const std::string& version) {
    console.clear();

    // Background 9 shows as blue, the same as 1.
    std::string panelTitle;
    FullWidthBox(console, 1, 9, 14, 9, panelTitle);

    console.locate(2, 6);
    console.setColor(14, 1);
    std::string titleLine(kTitleLine);
    appendText(titleLine, version);
    console.writeLine(titleLine);

    // The title line's end leaves the cursor on row 3, column 1: the separator goes there,
    // and one more line end takes the cursor on to row 5.
    console.writeLine(kFirstSeparator);
    console.writeLine("");

    console.locate(3, 33);
    console.writeLine("\xC2");

    console.locate(4, 2);
    console.writeLine(kPathLabel);

    console.locate(5, 1);
    console.writeLine(kSecondSeparator);

    int row = 6;
    for (std::string_view label : kRowLabels) {
        console.locate(row, 2);
        console.writeLine(label);
        ++row;
    }

    console.locate(11, 1);
    console.setColor(4, 7);
    console.writeLine(informationLine());

    console.setColor(14, 1);
}

}  // namespace quenlo
