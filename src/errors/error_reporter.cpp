#include "errors/error_reporter.h"

#include <string_view>

#include "screen/framed_box.h"

namespace quenlo {

namespace {

struct Meaning {
    ErrorCode code;
    std::string_view text;
    int column;
    bool restoresColour;  // 7 on 0 and the cursor on row 19 afterwards
};

// The texts stand exactly as the program has always shown them, trailing blanks included.
constexpr Meaning kMeanings[] = {
    {4, "Meaning : Out of data", 29, true},
    {52, "Meaning : Bad file name or number", 23, true},
    {53, "Meaning : File not found ", 23, true},
    {61, "Meaning : Your disk is full", 23, true},
    {62, "Meaning : Input past end of file", 23, false},
    {64, "Meaning : Bad file name", 23, true},
    {70, "Meaning : Permission denied ", 23, true},
    {71, "Meaning : DISK NOT READY ", 23, true},
    {72, "Meaning : Disk or media error ", 23, true},
    {75, "Meaning : Path / file access error ", 23, true},
    {76, "Meaning : Path not found ", 23, false},
};

const Meaning* findMeaning(ErrorCode code) {
    for (const Meaning& meaning : kMeanings) {
        if (meaning.code == code) return &meaning;
    }
    return nullptr;
}

}  // namespace

void ErrorReporter(TextConsole& console, std::string& boxTitle, ErrorCode code) {
    FullWidthBox(console, 14, 16, 14, 4, boxTitle);  // yellow on red

    console.setColor(14, 4);
    console.locate(16, 3);

    if (const Meaning* meaning = findMeaning(code)) {
        console.locate(15, 25);
        console.write("Error code [");
        console.writeInteger(code);
        console.writeLine("] has occored");
        console.locate(16, meaning->column);
        console.writeLine(meaning->text);
        // Two codes have always left the box colours and the cursor on the bottom border.
        if (!meaning->restoresColour) return;
    } else {
        console.locate(15, 20);
        console.write("Unknown error code [");
        console.writeInteger(code);
        console.writeLine("] please notify author");
    }
    console.setColor(7, 0);
    console.locate(19, 1);
}

void UsageBox(TextConsole& console, std::string& boxTitle) {
    boxTitle = kUsageText;
    FullWidthBox(console, 1, 2, 14, 4, boxTitle);
    console.locate(5, 1);
}

}  // namespace quenlo
