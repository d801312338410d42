// SPDX-License-Identifier: MIT
#include "screen/conversion_screen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "base/text_ops.h"
#include "screen/framed_box.h"
#include "screen/screen_layout.h"

namespace quenlo {

using namespace layout;
using namespace colour;

namespace {

// ---- The title panel ----------------------------------------------------------------------

constexpr std::string_view kTitleLine = "PCBoard DIR.LST to TOVARIN dat file converter - V";

// Row 3: a single line with tee ends that replace the box's side borders.
const std::string kFirstSeparator = "\xC3" + std::string(78, '\xC4') + "\xB4";

// Row 5: the same, with the foot of the column-33 rule (193) as its 33rd character.
const std::string kSecondSeparator =
    "\xC3" + std::string(31, '\xC4') + "\xC1" + std::string(46, '\xC4') + "\xB4";

// The top of the column-33 rule on row 3.
constexpr std::string_view kRuleTop = "\xC2";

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

// ---- The message boxes --------------------------------------------------------------------

struct Meaning {
    ErrorCode code;
    std::string_view text;
    int column;
    bool restoresColour;  // 7 on 0 and the cursor on row 19 afterwards
};

// The texts stand exactly as the program has always shown them, trailing blanks included.
constexpr Meaning kMeanings[] = {
    {codes::kOutOfData, "Meaning : Out of data", kOutOfDataMeaningColumn, true},
    {codes::kBadFileNameOrNumber, "Meaning : Bad file name or number", kMeaningColumn, true},
    {codes::kFileNotFound, "Meaning : File not found ", kMeaningColumn, true},
    {codes::kDiskFull, "Meaning : Your disk is full", kMeaningColumn, true},
    {codes::kInputPastEndOfFile, "Meaning : Input past end of file", kMeaningColumn, false},
    {codes::kBadFileName, "Meaning : Bad file name", kMeaningColumn, true},
    {codes::kPermissionDenied, "Meaning : Permission denied ", kMeaningColumn, true},
    {codes::kDiskNotReady, "Meaning : DISK NOT READY ", kMeaningColumn, true},
    {codes::kDiskMediaError, "Meaning : Disk or media error ", kMeaningColumn, true},
    {codes::kPathFileAccessError, "Meaning : Path / file access error ", kMeaningColumn, true},
    {codes::kPathNotFound, "Meaning : Path not found ", kMeaningColumn, false},
};

const Meaning* findMeaning(ErrorCode code) {
    for (const Meaning& meaning : kMeanings) {
        if (meaning.code == code) return &meaning;
    }
    return nullptr;
}

// A full-width box in yellow on red with `title`, the run's shared title variable: the box
// empties it once written, and the variable follows the box's copy on every way out, a
// failure inside the box included.
void drawMessageBox(TextConsole& console, std::int16_t topRow, std::int16_t lastInnerRow,
                    std::string& title) {
    BoxParameters box = fullWidthBox(topRow, lastInnerRow, kYellow, kRed);
    box.title = std::move(title);
    struct GiveBack {
        std::string& from;
        std::string& to;
        ~GiveBack() { to = std::move(from); }
    } giveBack{box.title, title};
    drawFramedBox(console, box);
}

}  // namespace

void drawTitlePanel(TextConsole& console, const std::string& version) {
    console.clear();

    // Background 9 shows as blue, the same as 1.
    BoxParameters panel = fullWidthBox(kPanelTopRow, kPanelLastInnerRow, kYellow, kLightBlue);
    drawFramedBox(console, panel);

    console.locate(kTitleRow, kTitleColumn);
    console.setColor(kYellow, kBlue);
    std::string titleLine(kTitleLine);
    appendText(titleLine, version);
    console.writeLine(titleLine);

    // The title line's end leaves the cursor on row 3, column 1: the separator goes there,
    // and one more line end takes the cursor on to row 5.
    console.writeLine(kFirstSeparator);
    console.writeLine("");

    console.locate(kFirstSeparatorRow, kRuleColumn);
    console.writeLine(kRuleTop);

    console.locate(kPathRow, kLabelColumn);
    console.writeLine(kPathLabel);

    console.locate(kSecondSeparatorRow, 1);
    console.writeLine(kSecondSeparator);

    int row = kDirectoryPathRow;
    for (std::string_view label : kRowLabels) {
        console.locate(row, kLabelColumn);
        console.writeLine(label);
        ++row;
    }

    console.locate(kInformationRow, 1);
    console.setColor(kRed, kLightGrey);
    console.writeLine(informationLine());

    console.setColor(kYellow, kBlue);
}

void showListPath(TextConsole& console, std::string_view path) {
    console.locate(kPathRow, kValueColumn);
    console.writeLine(path);
}

void showField(TextConsole& console, ProgressRow row, std::string_view field) {
    int screenRow = kDirectoryPathRow;
    if (row == ProgressRow::DiskPath) screenRow = kDiskPathRow;
    if (row == ProgressRow::Description) screenRow = kDescriptionRow;
    console.locate(screenRow, kValueColumn);
    std::string shown(kFieldWidth, ' ');
    field.copy(shown.data(), std::min<std::size_t>(field.size(), kFieldWidth));
    console.writeLine(shown);
}

void showOutputName(TextConsole& console, std::string_view fileName) {
    console.locate(kOutputFileRow, kOutputNameColumn);
    std::string shown = " ";
    shown += fileName;
    console.writeLine(shown);
}

void showNormalEnd(TextConsole& console) {
    console.setColor(kLightGrey, kBlack);
    console.locate(kEndRow, 1);
}

void drawErrorBox(TextConsole& console, std::string& boxTitle, ErrorCode code) {
    drawMessageBox(console, kErrorBoxTopRow, kErrorBoxLastInnerRow, boxTitle);

    console.setColor(kYellow, kRed);
    console.locate(kMeaningRow, kFirstInnerColumn);

    if (const Meaning* meaning = findMeaning(code)) {
        console.locate(kErrorCodeRow, kErrorCodeColumn);
        console.write("Error code [");
        console.writeInteger(code);
        console.writeLine("] has occored");
        console.locate(kMeaningRow, meaning->column);
        console.writeLine(meaning->text);
        // Two codes have always left the box colours and the cursor on the bottom border.
        if (!meaning->restoresColour) return;
    } else {
        console.locate(kErrorCodeRow, kUnknownCodeColumn);
        console.write("Unknown error code [");
        console.writeInteger(code);
        console.writeLine("] please notify author");
    }
    console.setColor(kLightGrey, kBlack);
    console.locate(kAfterErrorRow, 1);
}

void drawUsageBox(TextConsole& console, std::string& boxTitle) {
    boxTitle = kUsageText;
    drawMessageBox(console, kUsageBoxTopRow, kUsageBoxLastInnerRow, boxTitle);
    console.locate(kAfterUsageRow, 1);
}

}  // namespace quenlo
