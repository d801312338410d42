// The built program on a real terminal: runs in an 80 x 25 tmux pane, whose cells, colours
// and cursor are read back after the run, and after a text the shell prints once the
// program has ended (the terminal must have been handed back in its default state).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

extern char** environ;

namespace quenlo::test {
namespace {

using namespace std::chrono_literals;

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr auto kWaitLimit = 20s;

// ---- Running tmux -----------------------------------------------------------------------

using CommandResult = RunResult;

// The environment of the tmux server and everything it starts: the test's own, without
// what would tie it to an outer tmux or switch colours off, and with a plain POSIX shell.
std::vector<std::string> tmuxEnvironment() {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (name == "TMUX" || name == "TMUX_PANE" || name == "NO_COLOR" || name == "SHELL") {
            continue;
        }
        environment.push_back(text);
    }
    environment.push_back("SHELL=/bin/sh");
    return environment;
}

// Runs `words` (found on PATH) with standard output and error captured together.
CommandResult runCommand(const std::vector<std::string>& words) {
    return runProgram(words, "", tmuxEnvironment(), true);
}

bool tmuxAvailable() {
    static const bool available = runCommand({"tmux", "-V"}).status == 0;
    return available;
}

// Polls `done` until it holds or the deadline passes.
bool waitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
}

// ---- What a pane shows ------------------------------------------------------------------

// Colours as the select-graphic-rendition numbers that set them: 30-37 and 90-97 for the
// foreground, 40-47 and 100-107 for the background; -1 for the terminal's default.
constexpr int kDefault = -1;

struct Cell {
    std::string glyph;  // one character, UTF-8
    int foreground = kDefault;
    int background = kDefault;
    bool blink = false;
    bool otherAttribute = false;  // bold, underline, reverse, ... (never expected here)
};

struct Snapshot {
    std::vector<std::string> text;         // rows as `capture-pane -p -N` gives them
    std::vector<std::vector<Cell>> cells;  // rows parsed from `capture-pane -p -e -N`
    std::set<int> parameters;              // every SGR parameter of the -e capture
    std::string raw;                       // the -e capture itself, for messages
    int cursorColumn = -1;                 // 0-based, as tmux reports it
    int cursorRow = -1;                    // 0-based
    bool cursorShown = false;
    std::string key() const {
        return raw + std::to_string(cursorColumn) + "," + std::to_string(cursorRow) +
               (cursorShown ? "+" : "-");
    }
};

void applySgr(const std::string& parameterText, Cell& state, std::set<int>& seen) {
    std::vector<int> values;
    std::stringstream in(parameterText);
    for (std::string part; std::getline(in, part, ';');) {
        values.push_back(part.empty() ? 0 : std::stoi(part));
    }
    if (values.empty()) values.push_back(0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int value = values[i];
        seen.insert(value);
        if (value == 0) {
            state = Cell{};
        } else if ((value >= 30 && value <= 37) || (value >= 90 && value <= 97)) {
            state.foreground = value;
        } else if ((value >= 40 && value <= 47) || (value >= 100 && value <= 107)) {
            state.background = value;
        } else if (value == 39) {
            state.foreground = kDefault;
        } else if (value == 49) {
            state.background = kDefault;
        } else if (value == 5 || value == 6) {
            state.blink = true;
        } else if (value == 25) {
            state.blink = false;
        } else if (value >= 21 && value <= 29) {
            // Ends bold, underline, reverse, ...: none of them is ever set here.
        } else if (value == 38 || value == 48) {
            // Extended colour: 5;n or 2;r;g;b. Never sent by the program; kept visible as
            // a colour of its own so that a comparison with the expected colours fails.
            const std::size_t skip = i + 1 < values.size() && values[i + 1] == 2 ? 4 : 2;
            (value == 38 ? state.foreground : state.background) = value;
            i += skip;
        } else {
            state.otherAttribute = true;
        }
    }
}

// Splits the -e capture into cells; the attributes carry over from row to row as tmux
// only sends a sequence where they change.
std::vector<std::vector<Cell>> parseCells(const std::string& capture, std::set<int>& seen) {
    std::vector<std::vector<Cell>> rows(1);
    Cell state;
    for (std::size_t i = 0; i < capture.size();) {
        const auto byte = static_cast<unsigned char>(capture[i]);
        if (byte == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7e)) {
                ++end;
            }
            if (end < capture.size() && capture[end] == 'm') {
                applySgr(capture.substr(i + 2, end - i - 2), state, seen);
            }
            i = end + 1;
            continue;
        }
        if (byte == '\n') {
            rows.emplace_back();
            ++i;
            continue;
        }
        std::size_t length = 1;
        if (byte >= 0xf0) {
            length = 4;
        } else if (byte >= 0xe0) {
            length = 3;
        } else if (byte >= 0xc0) {
            length = 2;
        }
        Cell cell = state;
        cell.glyph = capture.substr(i, length);
        rows.back().push_back(cell);
        i += length;
    }
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The glyphs of a text, one per cell.
std::vector<std::string> glyphsOf(const std::string& utf8) {
    std::set<int> ignored;
    const auto rows = parseCells(utf8, ignored);
    std::vector<std::string> glyphs;
    if (!rows.empty()) {
        for (const Cell& cell : rows.front()) glyphs.push_back(cell.glyph);
    }
    return glyphs;
}

// ---- A private tmux server with one 80 x 25 pane ---------------------------------------

// The pane runs a shell script that starts the program, keeps its process id and exit
// status in the control directory, waits for the test to let it go on, prints "AFTER" and
// then idles, so that the pane stays as the program and the shell left it.
class TmuxPane {
  public:
    TmuxPane(const TempDir& control, const std::string& workDir,
             const std::vector<std::string>& args, bool noColor)
        : control_(control) {
        static int counter = 0;
        socket_ = "quenlo-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        std::string command = "'" + std::string(QUENLO_BINARY) + "'";
        for (const auto& arg : args) command += " '" + arg + "'";
        const std::string c = control.path();
        std::string script;
        script += "trap : INT\n";  // the shell outlives a Ctrl-C meant for the program
        script += "cd '" + workDir + "' || exit 1\n";
        script += noColor ? "NO_COLOR=1; export NO_COLOR\n" : "unset NO_COLOR\n";
        // The inner shell records its process id and becomes the program.
        script +=
            "sh -c 'echo $$ > \"$0/pid.tmp\" && mv \"$0/pid.tmp\" \"$0/pid\" && exec \"$@\"' '" +
            c + "' " + command + "\n";
        script +=
            "echo $? > '" + c + "/status.tmp'; mv '" + c + "/status.tmp' '" + c + "/status'\n";
        script += "tmux -L '" + socket_ + "' wait-for go\n";
        script += "printf AFTER\n";
        script += ": > '" + c + "/after'\n";
        script += "exec sleep 600\n";
        writeFile(control / "run.sh", script);
        started_ = tmux({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(kColumns),
                         "-y", std::to_string(kRows), "-c", workDir, "exec sh '" + c + "/run.sh'"});
        if (started_.status == 0) {
            socketPath_ = tmux({"display-message", "-p", "#{socket_path}"}).output;
            if (!socketPath_.empty() && socketPath_.back() == '\n') socketPath_.pop_back();
        }
    }
    // The server goes, with the idle shell of its pane; its socket file stays behind
    // unless removed.
    ~TmuxPane() {
        tmux({"kill-server"});
        if (!socketPath_.empty()) ::unlink(socketPath_.c_str());
    }
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    CommandResult started() const { return started_; }

    CommandResult tmux(std::vector<std::string> words) const {
        words.insert(words.begin(), {"tmux", "-u", "-L", socket_});
        return runCommand(words);
    }

    Snapshot snapshot() const {
        Snapshot shot;
        shot.text = splitLines(tmux({"capture-pane", "-p", "-N"}).output);
        shot.raw = tmux({"capture-pane", "-p", "-e", "-N"}).output;
        shot.cells = parseCells(shot.raw, shot.parameters);
        // tmux keeps no cell for a blank in the default look written over a blank, so a row
        // may come back shorter than the pane; the cells missing at its end are such blanks.
        for (auto& row : shot.text) {
            row.append(static_cast<std::size_t>(
                           std::max(0, kColumns - static_cast<int>(glyphsOf(row).size()))),
                       ' ');
        }
        for (auto& row : shot.cells) {
            if (row.size() < static_cast<std::size_t>(kColumns)) row.resize(kColumns, Cell{" "});
        }
        std::istringstream cursor(
            tmux({"display-message", "-p", "#{cursor_x} #{cursor_y} #{cursor_flag}"}).output);
        int shown = 0;
        cursor >> shot.cursorColumn >> shot.cursorRow >> shown;
        shot.cursorShown = shown == 1;
        return shot;
    }

    // The pane once `marker` exists in the control directory and the pane has stopped
    // changing (tmux may still be reading the last bytes the program wrote).
    bool settled(const std::string& marker, Snapshot& shot) const {
        std::string previous;
        return waitUntil([&] {
            if (!fileExists(control_ / marker)) return false;
            shot = snapshot();
            const bool same = shot.key() == previous;
            previous = shot.key();
            if (!same) std::this_thread::sleep_for(40ms);
            return same;
        });
    }

    int status() const { return std::stoi(readFile(control_ / "status")); }
    pid_t pid() const { return static_cast<pid_t>(std::stol(readFile(control_ / "pid"))); }
    CommandResult letShellGoOn() const { return tmux({"wait-for", "-S", "go"}); }

  private:
    const TempDir& control_;
    std::string socket_;
    std::string socketPath_;
    CommandResult started_;
};

// ---- The expected screen ----------------------------------------------------------------

struct ExpectedPane {
    std::array<std::vector<std::string>, kRows> rows;
    std::array<bool, kRows> textChecked;

    ExpectedPane() {
        for (auto& row : rows) row.assign(kColumns, " ");
        textChecked.fill(true);
    }
    // `text` from (row, column), both counted from 1.
    void put(int row, int column, const std::string& text) {
        int at = column - 1;
        for (const auto& glyph : glyphsOf(text)) rows[row - 1].at(at++) = glyph;
    }
    // A single-line frame over the whole width, from row `top` to row `bottom`.
    void frame(int top, int bottom) {
        put(top, 1, "┌");
        put(bottom, 1, "└");
        for (int column = 2; column < kColumns; ++column) {
            put(top, column, "─");
            put(bottom, column, "─");
        }
        put(top, kColumns, "┐");
        put(bottom, kColumns, "┘");
        for (int row = top + 1; row < bottom; ++row) {
            put(row, 1, "│");
            put(row, kColumns, "│");
        }
    }
    // A separator: ├, ─ to column 79 with `middle` on column 33, ┤.
    void separator(int row, const std::string& middle) {
        put(row, 1, "├");
        for (int column = 2; column < kColumns; ++column) put(row, column, "─");
        put(row, 33, middle);
        put(row, kColumns, "┤");
    }
};

std::string padded(const std::string& text, std::size_t width) {
    std::string field = text;
    field.resize(width, ' ');
    return field;
}

// The fields of record k of the generated lists.
std::string directoryPathOf(int k) {
    return "C:\\D" + std::to_string(k);
}
std::string diskPathOf(int k) {
    return "D:\\F" + std::to_string(k);
}
std::string descriptionOf(int k) {
    return "Number " + std::to_string(k);
}

const std::vector<std::string> kConfig{"DIR.LST", "B", "C", "D", "E", "F", "G"};

std::string dirListOf(int records) {
    std::string list;
    list.reserve(static_cast<std::size_t>(records) * 96);
    for (int k = 1; k <= records; ++k) {
        list += record(directoryPathOf(k), diskPathOf(k), descriptionOf(k));
    }
    return list;
}

std::string expectedDataFile(int k) {
    return dataFile({directoryPathOf(k), descriptionOf(k), kConfig[1], kConfig[2],
                     std::to_string(k) + ".htm", "file:///" + diskPathOf(k), kConfig[4], kConfig[5],
                     kConfig[6]});
}

// Title panel with the DIR.LST path and the fields of record `last` of the generated list.
ExpectedPane panelWithRecord(int last) {
    ExpectedPane pane;
    pane.frame(1, 10);
    pane.put(2, 6, "PCBoard DIR.LST to TOVARIN dat file converter - V2.0R");
    pane.separator(3, "┬");
    pane.put(4, 2, "Location of your DIR.LST file  │ " + kConfig[0]);
    pane.separator(5, "┴");
    pane.put(6, 2, " Directory path                : " + padded(directoryPathOf(last), 45));
    pane.put(7, 2, " Disk path                     : " + padded(diskPathOf(last), 45));
    pane.put(8, 2, " Directory description         : " + padded(descriptionOf(last), 45));
    pane.put(9, 2, " Output file                   : ");
    pane.put(9, 34, " " + std::to_string(last) + ".dat");
    // Row 11 carries the program's own information line; its wording is not fixed.
    pane.textChecked[10] = false;
    return pane;
}

ExpectedPane errorBoxFileNotFound() {
    ExpectedPane pane;
    pane.frame(14, 17);
    pane.put(15, 25, "Error code [ 53 ] has occored");
    pane.put(16, 23, "Meaning : File not found ");
    return pane;
}

ExpectedPane usageBox() {
    ExpectedPane pane;
    pane.frame(1, 3);
    pane.put(2, 21, "Syntax for Quenlo is Quenlo Quenlo.CFG");
    return pane;
}

// A foreground and a background as their SGR numbers.
struct Colours {
    int foreground;
    int background;
};

// The PC colours as the terminal shows them: yellow on blue (PC 14 on 1), red on light grey
// (4 on 7), yellow on red (14 on 4), light grey on black (7 on 0, the cleared screen).
constexpr Colours kYellowOnBlue{93, 44};
constexpr Colours kRedOnLightGrey{31, 47};
constexpr Colours kYellowOnRed{93, 41};
constexpr Colours kLightGreyOnBlack{37, 40};
constexpr Colours kTerminalDefault{kDefault, kDefault};

// Rows `first` to `last` (from 1), all 80 columns, in one pair of colours.
struct Band {
    int first;
    int last;
    Colours colours;
};

// ---- Checks -----------------------------------------------------------------------------

::testing::AssertionResult showsText(const Snapshot& shot, const ExpectedPane& expected) {
    if (shot.text.size() != static_cast<std::size_t>(kRows)) {
        return ::testing::AssertionFailure() << shot.text.size() << " rows captured";
    }
    for (int row = 0; row < kRows; ++row) {
        const std::vector<std::string> seen = glyphsOf(shot.text[row]);
        if (!expected.textChecked[row]) {
            const bool blank = std::all_of(seen.begin(), seen.end(),
                                           [](const std::string& g) { return g == " "; });
            if (blank) {
                return ::testing::AssertionFailure() << "row " << row + 1 << " is blank";
            }
            continue;
        }
        if (seen != expected.rows[row]) {
            std::string want;
            for (const auto& glyph : expected.rows[row]) want += glyph;
            return ::testing::AssertionFailure()
                   << "row " << row + 1 << "\n  shown:    \"" << shot.text[row]
                   << "\"\n  expected: \"" << want << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult showsColours(const Snapshot& shot, const std::vector<Band>& bands) {
    if (shot.cells.size() != static_cast<std::size_t>(kRows)) {
        return ::testing::AssertionFailure() << shot.cells.size() << " rows in the -e capture";
    }
    for (const Band& band : bands) {
        for (int row = band.first; row <= band.last; ++row) {
            const auto& cells = shot.cells[row - 1];
            if (cells.size() != static_cast<std::size_t>(kColumns)) {
                return ::testing::AssertionFailure()
                       << "row " << row << " has " << cells.size() << " cells";
            }
            for (int column = 1; column <= kColumns; ++column) {
                const Cell& cell = cells[column - 1];
                if (cell.foreground != band.colours.foreground ||
                    cell.background != band.colours.background || cell.blink ||
                    cell.otherAttribute) {
                    return ::testing::AssertionFailure()
                           << "row " << row << " column " << column << " \"" << cell.glyph
                           << "\": colours " << cell.foreground << " on " << cell.background
                           << (cell.blink ? " blinking" : "")
                           << (cell.otherAttribute ? " with another attribute" : "")
                           << ", expected " << band.colours.foreground << " on "
                           << band.colours.background;
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// The shell's "AFTER" stands at (row, column), from 0, in the terminal's default look.
::testing::AssertionResult showsAfterInDefaultColours(const Snapshot& shot, int row, int column) {
    if (row < 0 || row >= static_cast<int>(shot.cells.size()) ||
        shot.cells[row].size() < static_cast<std::size_t>(column + 5)) {
        return ::testing::AssertionFailure() << "no room for AFTER at " << row << "," << column;
    }
    const std::string word = "AFTER";
    for (int i = 0; i < 5; ++i) {
        const Cell& cell = shot.cells[row][column + i];
        if (cell.glyph != word.substr(i, 1)) {
            return ::testing::AssertionFailure() << "row " << row + 1 << ": \"" << shot.text[row]
                                                 << "\", AFTER expected from column " << column + 1;
        }
        if (cell.foreground != kDefault || cell.background != kDefault || cell.blink ||
            cell.otherAttribute) {
            return ::testing::AssertionFailure()
                   << "\"" << cell.glyph << "\" of AFTER in colours " << cell.foreground << " on "
                   << cell.background << (cell.blink ? " blinking" : "")
                   << (cell.otherAttribute ? " with another attribute" : "");
        }
    }
    return ::testing::AssertionSuccess();
}

class TerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmuxAvailable()) {
            GTEST_SKIP() << "tmux is not installed; the terminal tests run the program in a "
                            "tmux pane";
        }
    }
    TempDir control_;
    TempDir work_;
};

// ---- The three ends of a run ------------------------------------------------------------

enum class Ending { Converted, MissingConfiguration, NoArgument };

struct EndCase {
    const char* name;
    Ending ending;
    int records;  // records of the DIR.LST, for a converted list
    bool noColor;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class TerminalEnd : public TerminalTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TerminalEnd, LeavesTheLastScreenAndHandsTheTerminalBack) {
    const EndCase& c = GetParam();
    std::vector<std::string> args;
    ExpectedPane expected;
    std::vector<Band> bands;
    int status = 0;
    int cursorRow = 0;
    switch (c.ending) {
        case Ending::Converted:
            writeFile(work_ / "q.cfg", configFile(kConfig));
            writeFile(work_ / "DIR.LST", dirListOf(c.records));
            args = {"q.cfg"};
            expected = panelWithRecord(c.records);
            bands = {
                {1, 10, kYellowOnBlue}, {11, 11, kRedOnLightGrey}, {12, 25, kLightGreyOnBlack}};
            status = 0;
            cursorRow = 13;
            break;
        case Ending::MissingConfiguration:
            args = {"q.cfg"};
            expected = errorBoxFileNotFound();
            bands = {
                {1, 13, kLightGreyOnBlack}, {14, 17, kYellowOnRed}, {18, 25, kLightGreyOnBlack}};
            status = 53;
            cursorRow = 19;
            break;
        case Ending::NoArgument:
            expected = usageBox();
            bands = {{1, 3, kYellowOnRed}, {4, 25, kLightGreyOnBlack}};
            status = 2;
            cursorRow = 5;
            break;
    }
    if (c.noColor) bands = {{1, kRows, kTerminalDefault}};

    TmuxPane pane(control_, work_.path(), args, c.noColor);
    ASSERT_EQ(pane.started().status, 0) << pane.started().output;
    ASSERT_EQ(pane.tmux({"display-message", "-p", "#{pane_width}x#{pane_height}"}).output,
              "80x25\n");

    Snapshot shot;
    ASSERT_TRUE(pane.settled("status", shot)) << "the program did not end; pane:\n" << shot.raw;
    EXPECT_EQ(pane.status(), status);
    EXPECT_TRUE(showsText(shot, expected));
    EXPECT_TRUE(showsColours(shot, bands)) << shot.raw;
    EXPECT_TRUE(shot.cursorShown);
    EXPECT_EQ(shot.cursorRow, cursorRow - 1);
    EXPECT_EQ(shot.cursorColumn, 0);
    if (c.noColor) {
        for (int parameter : shot.parameters) {
            EXPECT_FALSE((parameter >= 30 && parameter <= 49) ||
                         (parameter >= 90 && parameter <= 107))
                << "colour parameter " << parameter << " in\n"
                << shot.raw;
        }
    }
    if (c.ending == Ending::Converted) {
        EXPECT_TRUE(fileExists(work_ / (std::to_string(c.records) + ".dat")));
        EXPECT_FALSE(fileExists(work_ / (std::to_string(c.records + 1) + ".dat")));
    }

    // What the shell prints next starts at the cursor, in the terminal's default colours.
    ASSERT_EQ(pane.letShellGoOn().status, 0);
    Snapshot after;
    ASSERT_TRUE(pane.settled("after", after)) << "the shell did not go on; pane:\n" << after.raw;
    EXPECT_TRUE(showsAfterInDefaultColours(after, cursorRow - 1, 0)) << after.raw;
}

INSTANTIATE_TEST_SUITE_P(
    TerminalRuns, TerminalEnd,
    ::testing::Values(EndCase{"ThreeRecords", Ending::Converted, 3, false},
                      // Far more records than frames: the last screen needs the final frame.
                      EndCase{"ThreeThousandRecords", Ending::Converted, 3000, false},
                      EndCase{"ThreeRecordsWithoutColour", Ending::Converted, 3, true},
                      EndCase{"MissingConfiguration", Ending::MissingConfiguration, 0, false},
                      EndCase{"NoArgument", Ending::NoArgument, 0, false}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// ---- Interrupts -------------------------------------------------------------------------

struct InterruptCase {
    const char* name;
    int signal;
    bool fromKeyboard;  // Ctrl-C typed into the pane rather than a signal to the process
};

void PrintTo(const InterruptCase& c, std::ostream* os) {
    *os << c.name;
}

class TerminalInterrupt : public TerminalTest,
                          public ::testing::WithParamInterface<InterruptCase> {};

constexpr int kLongList = 300000;

TEST_P(TerminalInterrupt, EndsWithTheTerminalRestoredAndWholeDataFiles) {
    const InterruptCase& c = GetParam();
    writeFile(work_ / "q.cfg", configFile(kConfig));
    writeFile(work_ / "DIR.LST", dirListOf(kLongList));

    TmuxPane pane(control_, work_.path(), {"q.cfg"}, false);
    ASSERT_EQ(pane.started().status, 0) << pane.started().output;
    ASSERT_TRUE(waitUntil([&] { return fileExists(work_ / "50.dat"); })) << "no 50.dat; pane:\n"
                                                                         << pane.snapshot().raw;
    if (c.fromKeyboard) {
        ASSERT_EQ(pane.tmux({"send-keys", "C-c"}).status, 0);
    } else {
        ASSERT_TRUE(waitUntil([&] { return fileExists(control_ / "pid"); }));
        ASSERT_EQ(::kill(pane.pid(), c.signal), 0);
    }

    Snapshot shot;
    ASSERT_TRUE(pane.settled("status", shot)) << "the program did not end; pane:\n" << shot.raw;
    EXPECT_EQ(pane.status(), 128 + c.signal);
    EXPECT_TRUE(shot.cursorShown);
    // The walk stops between two records and the run ends as after the whole list, with
    // the cursor on row 13, column 1.
    EXPECT_EQ(shot.cursorRow, 12);
    EXPECT_EQ(shot.cursorColumn, 0);

    ASSERT_EQ(pane.letShellGoOn().status, 0);
    Snapshot after;
    ASSERT_TRUE(pane.settled("after", after)) << "the shell did not go on; pane:\n" << after.raw;
    EXPECT_TRUE(showsAfterInDefaultColours(after, shot.cursorRow, shot.cursorColumn)) << after.raw;

    // Data files 1 to M and nothing else beside the inputs, every one of them complete.
    std::vector<int> numbers;
    for (const auto& entry : std::filesystem::directory_iterator(work_.path())) {
        const std::string name = entry.path().filename().string();
        if (name == "q.cfg" || name == "DIR.LST") continue;
        const std::size_t dot = name.find(".dat");
        const bool numbered = dot != std::string::npos && dot > 0 && dot + 4 == name.size() &&
                              std::all_of(name.begin(), name.begin() + static_cast<long>(dot),
                                          [](char ch) { return ch >= '0' && ch <= '9'; });
        ASSERT_TRUE(numbered) << "unexpected file " << name;
        numbers.push_back(std::stoi(name.substr(0, dot)));
    }
    std::sort(numbers.begin(), numbers.end());
    ASSERT_GE(numbers.size(), 50u);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        ASSERT_EQ(numbers[i], static_cast<int>(i) + 1) << "data files are not 1 to N";
    }
    const int last = numbers.back();
    EXPECT_LT(last, kLongList) << "the conversion was not interrupted";
    for (int k = 1; k <= last; ++k) {
        ASSERT_EQ(readFile(work_ / (std::to_string(k) + ".dat")), expectedDataFile(k))
            << k << ".dat";
    }
    EXPECT_TRUE(showsText(shot, panelWithRecord(last)));
}

INSTANTIATE_TEST_SUITE_P(TerminalSignals, TerminalInterrupt,
                         ::testing::Values(InterruptCase{"CtrlC", SIGINT, true},
                                           InterruptCase{"Sigint", SIGINT, false},
                                           InterruptCase{"Sigterm", SIGTERM, false},
                                           InterruptCase{"Sighup", SIGHUP, false},
                                           InterruptCase{"Sigquit", SIGQUIT, false}),
                         [](const ::testing::TestParamInfo<InterruptCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quenlo::test
