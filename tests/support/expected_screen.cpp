// SPDX-License-Identifier: MIT
#include "support/expected_screen.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ios>
#include <optional>
#include <string_view>

namespace quenlo::test {

namespace {

// Codes 1-31, then 127 and 128-255 (255 is the no-break space).
constexpr std::u32string_view kLowGlyphs = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
constexpr std::u32string_view kHighGlyphs =
    U"⌂ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
// glyph() subtracts 1 or 127 from the code and indexes without a bounds check, so the first table
// must cover codes 1 to 31 and the second 127 to 255, which is 129 characters. One glyph lost in
// an edit would shift the rest or read past the end.
static_assert(kLowGlyphs.size() == 31 && kHighGlyphs.size() == 129);

// Code 0xDA, for example, is 218 and takes kHighGlyphs[91], the corner ┌. Codes 32 to 126 are
// their own characters.
char32_t glyph(unsigned char code) {
    if (code == 0) return U' ';
    if (code < 32) return kLowGlyphs[code - 1];
    if (code < 127) return code;
    return kHighGlyphs[code - 127];
}

std::string repeated(char c, int count) {
    return std::string(static_cast<std::size_t>(count), c);
}

// A border piece, 78 cells and a border piece make 80, the length a row of cells_ must keep
// because write() indexes up to column 80.
const std::string kPanelTop = "\xDA" + repeated('\xC4', 78) + "\xBF";
const std::string kPanelBottom = "\xC0" + repeated('\xC4', 78) + "\xD9";
const std::string kPanelSide = "\xB3" + repeated(' ', 78) + "\xB3";

// `column` is where errorBox() starts `text` on row 16, counted from 1.
struct Meaning {
    int code;
    int column;
    const char* text;
};

// The codes the error reporter explains, where and how.
constexpr Meaning kMeanings[] = {
    {4, 29, "Meaning : Out of data"},
    {52, 23, "Meaning : Bad file name or number"},
    {53, 23, "Meaning : File not found "},
    {61, 23, "Meaning : Your disk is full"},
    {62, 23, "Meaning : Input past end of file"},
    {64, 23, "Meaning : Bad file name"},
    {70, 23, "Meaning : Permission denied "},
    {71, 23, "Meaning : DISK NOT READY "},
    {72, 23, "Meaning : Disk or media error "},
    {75, 23, "Meaning : Path / file access error "},
    {76, 23, "Meaning : Path not found "},
};

// The screen code whose glyph is `c`; nothing when the screen has no such character.
std::optional<char> codeOf(char32_t c) {
    // The search starts at 1 because code 0 also shows as a blank; a blank therefore becomes 32.
    for (int code = 1; code < 256; ++code) {
        if (glyph(static_cast<unsigned char>(code)) == c) return static_cast<char>(code);
    }
    return std::nullopt;
}

// The characters of a UTF-8 text as screen codes.
std::string screenCodes(std::string_view utf8) {
    std::string codes;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells the length of the sequence, and 0x7F >> length keeps its payload
        // bits. For ─ (E2 94 80) the length is 3 and the mask 0x0F, which leaves 2; the next two
        // bytes add six bits each and give U+2500.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        // The second condition stops a sequence cut off by the end of the text from being read
        // beyond it.
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += length;
        const std::optional<char> code = codeOf(c);
        if (!code)
            ADD_FAILURE() << "no screen character for U+" << std::hex << std::uppercase
                          << static_cast<std::uint32_t>(c);
        // ADD_FAILURE does not end the function, so a question mark takes the character's cell and
        // the columns after it stay in place.
        codes += code.value_or('?');
    }
    return codes;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so │ with its three bytes is
// one column.
std::size_t columnsOf(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string glyphsUtf8(std::string_view bytes) {
    std::string out;
    for (char b : bytes) out += utf8(glyph(static_cast<unsigned char>(b)));
    return out;
}

// The cut comes first, so the resize can only add blanks.
std::string paddedTo(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

std::vector<std::string> entries(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no particular order; sorting makes the list comparable with a fixed
    // one.
    std::sort(names.begin(), names.end());
    return names;
}

ExpectedScreen::ExpectedScreen() {
    cells_.fill(std::string(80, ' '));
}

// The text has to end by column 80, since a longer replacement would lengthen the row. Touching
// the information line's row, even with an empty text, makes that row count as ordinary from then
// on.
void ExpectedScreen::place(int row, int column, std::string_view bytes) {
    if (row == infoRow_) infoRow_ = 0;
    cells_.at(static_cast<std::size_t>(row - 1))
        .replace(static_cast<std::size_t>(column - 1), bytes.size(), bytes);
}

void ExpectedScreen::write(int row, int column, std::string_view bytes) {
    // Ending a line on row 24 or 25 moves rows 1-24 up by one; row 25 stays.
    auto endLine = [&] {
        column = 1;
        if (row < 24) {
            ++row;
            return;
        }
        // Rows 2 to 24 move to 1 to 23 and row 24 becomes blank. A text that began on row 25 also
        // goes on at row 24.
        for (std::size_t r = 0; r + 1 < 24; ++r) cells_[r] = cells_[r + 1];
        cells_[23] = std::string(80, ' ');
        row = 24;
        // The information line moves up with its row; from row 1 it goes to 0, which means there
        // is none.
        if (infoRow_ > 0) --infoRow_;
    };
    const int length = static_cast<int>(bytes.size());
    // Ten bytes from column 71 end in column 80 and stay; from column 72 they would end in 81, so
    // the whole text moves to column 1 of the next row. An empty text skips this and just ends the
    // line.
    if (length >= 1 && column > 1 && column + length - 1 > 80) endLine();
    for (char b : bytes) {
        // The wrap waits for another byte. A text that ends exactly in column 80 thus gets the one
        // line end below, not two.
        if (column == 81) endLine();
        if (row == infoRow_) infoRow_ = 0;
        cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = b;
        ++column;
    }
    endLine();
}

void ExpectedScreen::panel(std::string_view dirListPath) {
    // The writes below stay on rows 2 to 5 and 6 to 9 and never scroll, so this value still stands
    // when the panel is done.
    infoRow_ = 11;
    cells_.fill(std::string(80, ' '));
    cells_[0] = kPanelTop;
    for (int row = 2; row <= 9; ++row) cells_[static_cast<std::size_t>(row - 1)] = kPanelSide;
    cells_[9] = kPanelBottom;
    write(2, 6, "PCBoard DIR.LST to TOVARIN dat file converter - V2.0R");
    write(3, 1, "\xC3" + repeated('\xC4', 78) + "\xB4");
    write(3, 33, "\xC2");
    write(4, 2, "Location of your DIR.LST file  \xB3 ");
    write(5, 1, "\xC3" + repeated('\xC4', 31) + "\xC1" + repeated('\xC4', 46) + "\xB4");
    write(6, 2, " Directory path                : ");
    write(7, 2, " Disk path                     : ");
    write(8, 2, " Directory description         : ");
    write(9, 2, " Output file                   : ");
    // Written last because a long path leaves its row: 47 bytes from column 35 would end in column
    // 81, so the fit rule puts them on row 5 from column 1, over the divider drawn above.
    write(4, 35, dirListPath);
}

void ExpectedScreen::record(std::string_view directoryPath, std::string_view diskPath,
                            std::string_view description, int number) {
    // 45 columns from column 35 end in 79, just inside the border, and the padding wipes out a
    // longer value of the record before.
    write(6, 35, paddedTo(directoryPath, 45));
    write(7, 35, paddedTo(diskPath, 45));
    write(8, 35, paddedTo(description, 45));
    // The name is not padded: it covers the previous one as long as the names do not get shorter,
    // as with rising numbers.
    write(9, 34, " " + std::to_string(number) + ".dat");
}

void ExpectedScreen::errorBox(int code) {
    cells_[13] = kPanelTop;
    cells_[14] = kPanelSide;
    cells_[15] = kPanelSide;
    cells_[16] = kPanelBottom;
    // The blanks belong to the text: code 53 appears as [ 53 ].
    const std::string number = " " + std::to_string(code) + " ";
    for (const Meaning& meaning : kMeanings) {
        if (meaning.code == code) {
            write(15, 25, "Error code [" + number + "] has occored");
            write(16, meaning.column, meaning.text);
            return;
        }
    }
    // Reached when no entry of kMeanings has the code; row 16 then keeps just its borders.
    write(15, 20, "Unknown error code [" + number + "] please notify author");
}

void ExpectedScreen::usageBox() {
    cells_[0] = kPanelTop;
    cells_[1] = kPanelSide;
    cells_[2] = kPanelBottom;
    write(2, 21, "Syntax for Quenlo is Quenlo Quenlo.CFG");
}

int ExpectedScreen::putLines(int row, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        // Converted before it is cut, so that 80 counts cells and no UTF-8 sequence is split. A
        // line of 170 characters put at row 20 fills rows 20 and 21 and ten cells of row 22, and
        // the next line starts on row 23.
        const std::string codes = screenCodes(line);
        for (std::size_t at = 0; at < codes.size(); at += 80, ++row) {
            place(row, 1, std::string_view(codes).substr(at, 80));
        }
    }
    return row;
}

std::vector<std::string> ExpectedScreen::rows() const {
    std::vector<std::string> out;
    for (const std::string& row : cells_) {
        std::string text = glyphsUtf8(row);
        // For a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole text goes.
        // The no-break space of code 255 is not a blank here and stays.
        text.erase(text.find_last_not_of(' ') + 1);
        out.push_back(text);
    }
    return out;
}

::testing::AssertionResult showsScreen(const RunResult& run, const ExpectedScreen& expected,
                                       int bells) {
    const std::string& out = run.output;
    const std::size_t bellCount = static_cast<std::size_t>(bells);
    // One BEL too many fails as well as one too few; the size is checked before the byte after the
    // bells is read.
    if (out.size() < bellCount || out.substr(0, bellCount) != std::string(bellCount, '\a') ||
        (out.size() > bellCount && out[bellCount] == '\a')) {
        return ::testing::AssertionFailure()
               << "expected exactly " << bells << " BEL bytes before the dump, output starts "
               << ::testing::PrintToString(out.substr(0, 8));
    }
    const std::string dump = out.substr(bellCount);
    std::vector<std::string> got;
    std::size_t start = 0;
    for (std::size_t end; (end = dump.find('\n', start)) != std::string::npos; start = end + 1) {
        got.push_back(dump.substr(start, end - start));
    }
    // After the loop `start` is just past the last line feed, so any difference from the size is
    // text without a line end.
    if (start != dump.size() || got.size() != 25) {
        return ::testing::AssertionFailure()
               << "the dump is not 25 lines each ended by a line feed: " << got.size() << " lines, "
               << dump.size() - start << " bytes after the last line feed";
    }
    return showsRows(got, expected);
}

::testing::AssertionResult showsRows(const std::vector<std::string>& shown,
                                     const ExpectedScreen& expected) {
    if (shown.size() != 25) {
        return ::testing::AssertionFailure() << shown.size() << " rows shown, not 25";
    }
    std::vector<std::string> want = expected.rows();
    if (const int infoRow = expected.informationRow(); infoRow > 0) {
        const std::size_t index = static_cast<std::size_t>(infoRow - 1);
        const std::string& info = shown[index];
        if (info.empty() || columnsOf(info) > 80) {
            return ::testing::AssertionFailure()
                   << "row " << infoRow
                   << " should hold the information line: " << ::testing::PrintToString(info);
        }
        // Taking over the shown row makes the comparison below pass for it, once it is known to be
        // non-blank and short enough.
        want[index] = info;
    }
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    bool same = true;
    for (std::size_t r = 0; r < 25; ++r) {
        if (shown[r] == want[r]) continue;
        // The first difference turns the result into a failure; later ones are appended, so one
        // message lists all the rows that differ.
        if (same) result = ::testing::AssertionFailure();
        same = false;
        result << "\nrow " << r + 1 << "\n  want: " << want[r] << "\n  got:  " << shown[r];
    }
    return result;
}

}  // namespace quenlo::test
