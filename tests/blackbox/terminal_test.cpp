// SPDX-License-Identifier: MIT
// The built program on a real terminal: runs in an 80 x 25 tmux pane, whose cells, colours
// and cursor are read back after the run, and after a text the shell prints once the
// program has ended (the terminal must have been handed back in its default state).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/board.h"
#include "support/expected_screen.h"
#include "support/held_data_file.h"
#include "support/program_under_test.h"
#include "support/test_support.h"

extern char** environ;

namespace quenlo::test {
namespace {

using namespace std::chrono_literals;

constexpr int kRows = 25;
constexpr int kColumns = 80;
// Generous: a wait ends as soon as its condition holds, and a long conversion on a loaded
// machine (or under the sanitizers) may take a minute.
constexpr auto kWaitLimit = 120s;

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
    return runProgram(words, "", tmuxEnvironment(), StandardError::WithOutput);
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

// ---- A private tmux server with one pane ------------------------------------------------

struct PaneOptions {
    int rows = kRows;
    bool noColor = false;
    std::vector<std::string> environment;  // "NAME=value" for the program only
    std::string outputFile;                // standard output into this file, not the pane
};

// A tmux server of its own with one pane of 80 columns. The base runs tmux and reads the pane.
class Pane {
  public:
    explicit Pane(const TempDir& control) : control_(control) {
        static int counter = 0;
        socket_ = "quenlo-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    }
    // The server goes, with the idle shell of its pane; its socket file stays behind
    // unless removed.
    ~Pane() {
        tmux({"kill-server"});
        if (!socketPath_.empty()) ::unlink(socketPath_.c_str());
    }
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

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

    // The pane once `marker` exists in the control directory, tmux has read everything
    // written to the pane before it (the shell sets the pane's title to the marker's right
    // after it, see markerTitle) and the pane has stopped changing (a shell's prompt may
    // follow). Waiting for the title, not for a time, holds on a loaded machine too.
    bool settled(const std::string& marker, Snapshot& shot) const {
        std::string previous;
        return waitUntil([&] {
            if (!fileExists(control_ / marker)) return false;
            const std::string title = tmux({"display-message", "-p", "#{pane_title}"}).output;
            if (title != titleOf(marker) + "\n") return false;
            shot = snapshot();
            const bool same = shot.key() == previous;
            previous = shot.key();
            if (!same) std::this_thread::sleep_for(40ms);
            return same;
        });
    }

    // Sends `keys` and waits until the terminal has taken them: an interrupt key has sent its
    // signal, Ctrl-S has held the output. A blank sent after them reaches the terminal's input
    // queue only once they are taken; it is waited for there, then thrown away. Only while the
    // program draws live, without line editing (with it, the queue counts whole lines only),
    // and not under Wine, whose console reads the terminal's input itself.
    ::testing::AssertionResult sendKeysTaken(const std::string& keys) const {
        std::string tty = tmux({"display-message", "-p", "#{pane_tty}"}).output;
        if (!tty.empty() && tty.back() == '\n') tty.pop_back();
        const int fd = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return ::testing::AssertionFailure() << "cannot open " << tty;
        const bool sent =
            tmux({"send-keys", keys}).status == 0 && tmux({"send-keys", "-l", " "}).status == 0;
        const bool taken = sent && waitUntil([&] {
                               int queued = 0;
                               return ::ioctl(fd, FIONREAD, &queued) == 0 && queued > 0;
                           });
        ::tcflush(fd, TCIFLUSH);
        ::close(fd);
        if (!taken) return ::testing::AssertionFailure() << "the terminal did not take " << keys;
        return ::testing::AssertionSuccess();
    }

    int status() const { return std::stoi(readFile(control_ / "status")); }
    pid_t pid() const { return static_cast<pid_t>(std::stol(readFile(control_ / "pid"))); }
    // `stty -a` in the pane before the program started and after it ended, and whether
    // both were taken.
    std::string stty(const std::string& when) const {
        return readFile(control_ / ("stty." + when));
    }

    // A shell command that sets the pane's title to the one of `marker`: tmux takes it in
    // the order of the pane's output, and it changes no cell and not the cursor.
    static std::string markerTitle(const std::string& marker) {
        return "printf '\\033]2;%s\\033\\\\' '" + titleOf(marker) + "'";
    }

  protected:
    static std::string titleOf(const std::string& marker) { return "quenlo-test-" + marker; }

    void start(const std::string& workDir, int rows, const std::string& command) {
        started_ = tmux({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(kColumns),
                         "-y", std::to_string(rows), "-c", workDir, command});
        if (started_.status == 0) {
            socketPath_ = tmux({"display-message", "-p", "#{socket_path}"}).output;
            if (!socketPath_.empty() && socketPath_.back() == '\n') socketPath_.pop_back();
        }
    }
    // The program with its arguments, quoted for the shell, and the environment it gets.
    static std::string programCommand(const std::vector<std::string>& args,
                                      const PaneOptions& options) {
        std::string command;
        std::vector<std::string> environment = programEnvironment();
        environment.insert(environment.end(), options.environment.begin(),
                           options.environment.end());
        if (!environment.empty()) {
            command += "env";
            for (const auto& entry : environment) command += " '" + entry + "'";
            command += ' ';
        }
        for (const std::string& word : programWords()) command += "'" + word + "' ";
        command.pop_back();
        for (const auto& arg : args) command += " '" + arg + "'";
        if (!options.outputFile.empty()) command += " >'" + options.outputFile + "'";
        return command;
    }
    // A shell command that records its process id in the control directory and becomes the
    // program.
    std::string recordingPid(const std::string& program) const {
        const std::string c = control_.path();
        return "sh -c 'echo $$ > \"$0/pid.tmp\" && mv \"$0/pid.tmp\" \"$0/pid\" && exec \"$@\"' '" +
               c + "' " + program;
    }

    const TempDir& control_;
    std::string socket_;

  private:
    std::string socketPath_;
    CommandResult started_;
};

// The pane runs a shell script that records `stty -a`, starts the program, keeps its
// process id, its exit status and `stty -a` again in the control directory, waits for the
// test to let it go on, prints "AFTER" and then idles, so that the pane stays as the program
// and the shell left it.
class TmuxPane : public Pane {
  public:
    TmuxPane(const TempDir& control, const std::string& workDir,
             const std::vector<std::string>& args, const PaneOptions& options = {})
        : Pane(control) {
        const std::string c = control.path();
        std::string script;
        // The shell outlives a Ctrl-C or Ctrl-\ meant for the program.
        script += "trap : INT QUIT\n";
        script += "cd '" + workDir + "' || exit 1\n";
        script += options.noColor ? "NO_COLOR=1; export NO_COLOR\n" : "unset NO_COLOR\n";
        script += "stty -a > '" + c + "/stty.before'\n";
        script += recordingPid(programCommand(args, options)) + "\n";
        script += "echo $? > '" + c + "/status.tmp'\n";
        script += "stty -a > '" + c + "/stty.after'\n";
        script += "mv '" + c + "/status.tmp' '" + c + "/status'\n";
        script += markerTitle("status") + "\n";
        script += "tmux -L '" + socket_ + "' wait-for go\n";
        script += "printf AFTER\n";
        script += ": > '" + c + "/after'\n";
        script += markerTitle("after") + "\n";
        script += "exec sleep 600\n";
        writeFile(control / "run.sh", script);
        start(workDir, options.rows, "exec sh '" + c + "/run.sh'");
    }

    CommandResult letShellGoOn() const { return tmux({"wait-for", "-S", "go"}); }
};

// The pane runs an interactive shell with job control and the prompt "> "; the test types
// its command lines.
class ShellPane : public Pane {
  public:
    // `shell` is the interactive shell's command: the POSIX shell, or bash.
    ShellPane(const TempDir& control, const std::string& workDir,
              const std::string& shell = "sh -i")
        : Pane(control) {
        start(workDir, kRows, "exec env PS1='> ' " + shell);
    }
    // Types `line` and Enter, once the shell shows its prompt.
    ::testing::AssertionResult type(const std::string& line) const {
        if (!waitUntil([&] { return snapshot().raw.find("> ") != std::string::npos; })) {
            return ::testing::AssertionFailure() << "no prompt";
        }
        if (tmux({"send-keys", "-l", line}).status != 0 ||
            tmux({"send-keys", "Enter"}).status != 0) {
            return ::testing::AssertionFailure() << "send-keys failed";
        }
        return ::testing::AssertionSuccess();
    }
    // The program started from the shell as a job of its own, with `stty -a` before it.
    std::string startLine(const std::vector<std::string>& args) const {
        const std::string c = control_.path();
        return "stty -a > '" + c + "/stty.before'; " + recordingPid(programCommand(args, {}));
    }
    // Runs `command` and then records the exit status and `stty -a` as the script pane does.
    std::string thenRecord(const std::string& command) const {
        const std::string c = control_.path();
        return command + "; echo $? > '" + c + "/status.tmp'; stty -a > '" + c +
               "/stty.after'; mv '" + c + "/status.tmp' '" + c + "/status'; " +
               markerTitle("status");
    }
};

// Whether a process of the process group `group` has the file `path` open: the program, or
// under Wine the program that Wine's start.exe, the process the pane started, runs.
bool groupHasOpen(pid_t group, const std::string& path) {
    std::error_code ignored;
    for (const auto& process : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = process.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (::getpgid(static_cast<pid_t>(std::stol(name))) != group) continue;
        for (const auto& entry :
             std::filesystem::directory_iterator(process.path() / "fd", ignored)) {
            if (std::filesystem::read_symlink(entry.path(), ignored) == path) return true;
        }
    }
    return false;
}

// Whether the process `pid` is stopped (state T in /proc).
bool processStopped(pid_t pid) {
    std::string stat;
    try {
        stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    } catch (const std::exception&) {
        return false;
    }
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
}

// Whether `signal` waits to be taken by the process `pid` (shared pending signals). False once
// it is taken, or when the process is gone.
bool signalPending(pid_t pid, int signal) {
    std::string status;
    try {
        status = readFile("/proc/" + std::to_string(pid) + "/status");
    } catch (const std::exception&) {
        return false;
    }
    const std::size_t at = status.find("ShdPnd:");
    if (at == std::string::npos) return false;
    const unsigned long long pending = std::stoull(status.substr(at + 7), nullptr, 16);
    return ((pending >> (signal - 1)) & 1U) != 0;
}

// ---- The expected screen ----------------------------------------------------------------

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

// Lines 2 and 3 make every data file longer than a held data file takes, so that any run
// here can be held (see HeldDataFile).
const std::vector<std::string> kConfig{"DIR.LST",
                                       std::string(kHeldFileRoom / 2, 'B'),
                                       std::string(kHeldFileRoom / 2, 'C'),
                                       "D",
                                       "E",
                                       "F",
                                       "G"};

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
ExpectedScreen panelWithRecord(int last) {
    ExpectedScreen screen;
    screen.panel(kConfig[0]);
    screen.record(directoryPathOf(last), diskPathOf(last), descriptionOf(last), last);
    return screen;
}

// The error box of a configuration file not found, on the cleared screen.
ExpectedScreen errorBoxFileNotFound() {
    ExpectedScreen screen;
    screen.errorBox(53);
    return screen;
}

ExpectedScreen usageBox() {
    ExpectedScreen screen;
    screen.usageBox();
    return screen;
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

// The colours after a run that converted records: the title panel and the progress rows, the
// rule under them, the rest.
const std::vector<Band> kPanelBands = {
    {1, 10, kYellowOnBlue}, {11, 11, kRedOnLightGrey}, {12, 25, kLightGreyOnBlack}};

// ---- Checks -----------------------------------------------------------------------------

// The pane shows the text of `expected`, row by row.
::testing::AssertionResult showsText(const Snapshot& shot, const ExpectedScreen& expected) {
    if (shot.text.size() != static_cast<std::size_t>(kRows)) {
        return ::testing::AssertionFailure() << shot.text.size() << " rows captured";
    }
    std::vector<std::string> rows;
    for (const std::string& row : shot.text)
        rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    return showsRows(rows, expected);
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

// `word` stands at (row, column), from 0, in the terminal's default look.
::testing::AssertionResult showsInDefaultColours(const Snapshot& shot, int row, int column,
                                                 const std::string& word) {
    const int length = static_cast<int>(word.size());
    if (row < 0 || row >= static_cast<int>(shot.cells.size()) ||
        shot.cells[row].size() < static_cast<std::size_t>(column + length)) {
        return ::testing::AssertionFailure()
               << "no room for " << word << " at " << row << "," << column;
    }
    for (int i = 0; i < length; ++i) {
        const Cell& cell = shot.cells[row][column + i];
        if (cell.glyph != word.substr(i, 1)) {
            return ::testing::AssertionFailure()
                   << "row " << row + 1 << ": \"" << shot.text[row] << "\", " << word
                   << " expected from column " << column + 1;
        }
        if (cell.foreground != kDefault || cell.background != kDefault || cell.blink ||
            cell.otherAttribute) {
            return ::testing::AssertionFailure()
                   << "\"" << cell.glyph << "\" of " << word << " in colours " << cell.foreground
                   << " on " << cell.background << (cell.blink ? " blinking" : "")
                   << (cell.otherAttribute ? " with another attribute" : "");
        }
    }
    return ::testing::AssertionSuccess();
}

// The shell's "AFTER" stands at (row, column), from 0, in the terminal's default look.
::testing::AssertionResult showsAfterInDefaultColours(const Snapshot& shot, int row, int column) {
    return showsInDefaultColours(shot, row, column, "AFTER");
}

// The numbers N of the files N.dat in `directory`; any other file but the inputs fails.
std::vector<int> dataFileNumbers(const std::string& directory) {
    std::vector<int> numbers;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name == "q.cfg" || name == "DIR.LST") continue;
        const std::size_t dot = name.find(".dat");
        const bool numbered = dot != std::string::npos && dot > 0 && dot + 4 == name.size() &&
                              std::all_of(name.begin(), name.begin() + static_cast<long>(dot),
                                          [](char ch) { return ch >= '0' && ch <= '9'; });
        EXPECT_TRUE(numbered) << "unexpected file " << name;
        if (numbered) numbers.push_back(std::stoi(name.substr(0, dot)));
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::string paneText(const Snapshot& shot) {
    std::string text;
    for (const auto& row : shot.text) text += row + "\n";
    return text;
}

class TerminalTest : public ConversionTest {
  protected:
    void SetUp() override {
        if (!tmuxAvailable()) {
            GTEST_SKIP() << "tmux is not installed; the terminal tests run the program in a "
                            "tmux pane";
        }
    }
    // A run of `records` records of the generated list, to be held.
    void prepareList(int records) const {
        board_.configure(kConfig);
        board_.writeList(dirListOf(records));
    }
    std::string dataFileOf(int record) const { return board_ / (std::to_string(record) + ".dat"); }

    TempDir control_;
};

// ---- The three ends of a run ------------------------------------------------------------

enum class Ending {
    Converted,
    MissingConfiguration,
    MissingListDirectory,
    NoArgument,
    UnknownOption
};

// The reason of a name not found, `relative` to `directory`: the host's words, and on POSIX
// the path that was looked for.
std::string notFoundReason(const std::string& directory, const std::string& relative,
                           const std::string& windowsText) {
    return hostReason("No such file or directory (looked for '" +
                          std::filesystem::canonical(directory).string() + "/" + relative + "')",
                      windowsText);
}

struct EndCase {
    const char* name;
    Ending ending;
    int records;  // records of the DIR.LST, for a converted list
    bool noColor;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

// A run that ended at the panel showing record `record`: its text and colours, the cursor on
// row 13, column 1 (tmux counts from 0), and the terminal's modes as before the run.
void expectEndedShowing(const Pane& pane, const Snapshot& shot, int record) {
    EXPECT_TRUE(showsText(shot, panelWithRecord(record)));
    EXPECT_TRUE(showsColours(shot, kPanelBands)) << shot.raw;
    EXPECT_EQ(shot.cursorRow, 12);
    EXPECT_EQ(shot.cursorColumn, 0);
    EXPECT_EQ(pane.stty("after"), pane.stty("before"));
}

class TerminalEnd : public TerminalTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TerminalEnd, LeavesTheLastScreenAndHandsTheTerminalBack) {
    const EndCase& c = GetParam();
    std::vector<std::string> args;
    ExpectedScreen expected;
    std::vector<Band> bands;
    int status = 0;
    int cursorRow = 0;
    switch (c.ending) {
        case Ending::Converted:
            board_.configure(kConfig);
            board_.writeList(dirListOf(c.records));
            args = {"q.cfg"};
            expected = panelWithRecord(c.records);
            bands = kPanelBands;
            status = 0;
            cursorRow = 13;
            break;
        // After a failure the terminal is handed back on the line below the box, where the
        // line of standard error goes (as long as it is: it names the path looked for), and
        // the shell's prompt after it.
        case Ending::MissingConfiguration:
            args = {"q.cfg"};
            expected = errorBoxFileNotFound();
            cursorRow =
                expected.putLines(18, {"quenlo: error 53 (File not found): 'q.cfg': " +
                                       notFoundReason(board_.path(), "q.cfg", "File not found.")});
            bands = {{1, 13, kLightGreyOnBlack},
                     {14, 17, kYellowOnRed},
                     {cursorRow, 25, kLightGreyOnBlack}};
            status = 53;
            break;
        // Code 76 leaves the box's colours and the cursor on the box's bottom border.
        case Ending::MissingListDirectory: {
            std::vector<std::string> config = kConfig;
            config[0] = "nowhere/DIR.LST";
            board_.configure(config);
            args = {"q.cfg"};
            expected.panel(config[0]);
            expected.errorBox(76);
            cursorRow = expected.putLines(
                18, {"quenlo: error 76 (Path not found): 'nowhere/DIR.LST': " +
                     notFoundReason(board_.path(), "nowhere/DIR.LST", "Path not found.")});
            bands = {{1, 10, kYellowOnBlue},
                     {11, 11, kRedOnLightGrey},
                     {12, 13, kLightGreyOnBlack},
                     {14, 17, kYellowOnRed},
                     {cursorRow, 25, kLightGreyOnBlack}};
            status = 76;
            break;
        }
        // The usage box leaves the cursor on row 5: the usage line goes there.
        case Ending::NoArgument:
            expected = usageBox();
            cursorRow = expected.putLines(5, {"quenlo: usage: quenlo CONFIGFILE"});
            bands = {{1, 3, kYellowOnRed}, {4, 4, kLightGreyOnBlack}, {6, 25, kLightGreyOnBlack}};
            status = 2;
            break;
        case Ending::UnknownOption:
            args = {"-x"};
            expected = usageBox();
            cursorRow = expected.putLines(
                5, {"quenlo: unknown option '-x' (a file of that name: quenlo " +
                        std::string(underWine() ? ".\\" : "./") + "-x or quenlo -- -x)",
                    "quenlo: usage: quenlo CONFIGFILE"});
            bands = {{1, 3, kYellowOnRed}, {4, 4, kLightGreyOnBlack}, {7, 25, kLightGreyOnBlack}};
            status = 2;
            break;
    }
    if (c.noColor) bands = {{1, kRows, kTerminalDefault}};

    PaneOptions options;
    options.noColor = c.noColor;
    TmuxPane pane(control_, board_.path(), args, options);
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
        EXPECT_TRUE(fileExists(board_ / (std::to_string(c.records) + ".dat")));
        EXPECT_FALSE(fileExists(board_ / (std::to_string(c.records + 1) + ".dat")));
    }

    // What the shell prints next starts at the cursor, in the terminal's default colours.
    ASSERT_EQ(pane.letShellGoOn().status, 0);
    Snapshot after;
    ASSERT_TRUE(pane.settled("after", after)) << "the shell did not go on; pane:\n" << after.raw;
    EXPECT_TRUE(showsAfterInDefaultColours(after, cursorRow - 1, 0)) << after.raw;
    EXPECT_EQ(pane.stty("after"), pane.stty("before"));
}

INSTANTIATE_TEST_SUITE_P(
    TerminalRuns, TerminalEnd,
    ::testing::Values(EndCase{"ThreeRecords", Ending::Converted, 3, false},
                      // Far more records than frames: the last screen needs the final frame.
                      EndCase{"ThreeThousandRecords", Ending::Converted, 3000, false},
                      EndCase{"ThreeRecordsWithoutColour", Ending::Converted, 3, true},
                      EndCase{"MissingConfiguration", Ending::MissingConfiguration, 0, false},
                      EndCase{"MissingListDirectory", Ending::MissingListDirectory, 0, false},
                      EndCase{"NoArgument", Ending::NoArgument, 0, false},
                      EndCase{"UnknownOption", Ending::UnknownOption, 0, false}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// ---- Interrupts -------------------------------------------------------------------------

struct InterruptCase {
    const char* name;
    int signal;
    const char* keys;   // typed into the pane; nullptr: the signal is sent to the process
    bool overOldFiles;  // the data files exist from an earlier run
};

void PrintTo(const InterruptCase& c, std::ostream* os) {
    *os << c.name;
}

class TerminalInterrupt : public TerminalTest,
                          public ::testing::WithParamInterface<InterruptCase> {};

// The interrupt comes while the run is held in the pass of a random one of these records.
constexpr int kFirstHeld = 2;
constexpr int kLastHeld = 60;
// Under Wine an interrupt reaches the program as a console event on a thread of its own, some
// time after the test sends it: the run goes on record by record, each one held in turn (the
// next ones made held files ahead of it), until the event has reached it.
constexpr int kRecordsAfterTheHold = 2000;
constexpr int kHeldAhead = 20;

std::string oldDataFile(int k) {
    return "old content of " + std::to_string(k) + ".dat\r\n";
}

TEST_P(TerminalInterrupt, EndsWithTheTerminalRestoredAndWholeDataFiles) {
    const InterruptCase& c = GetParam();
    if (c.signal != SIGINT) {
        QUENLO_SKIP_UNDER_WINE(
            "Wine makes a console event of Ctrl-C and SIGINT only; the other signals end "
            "the Wine process, and Windows has no Ctrl-backslash");
    }
    if (c.signal >= SIGRTMIN && c.signal <= SIGRTMAX) {
        QUENLO_SKIP_UNDER_EMULATOR(
            "qemu-user keeps the host's real-time signals for itself, so the program's own "
            "real-time signals are not the numbers sent to the emulator's process");
    }
    const int held =
        kFirstHeld + static_cast<int>(std::random_device{}() % (kLastHeld - kFirstHeld + 1));
    SCOPED_TRACE(::testing::Message() << "held at " << held << ".dat");
    const int records = held + kRecordsAfterTheHold;
    prepareList(records);
    if (c.overOldFiles) {
        for (int k = 1; k <= records; ++k) writeFile(dataFileOf(k), oldDataFile(k));
    }
    const int holdsAhead = underWine() ? kHeldAhead : 0;
    std::deque<HeldDataFile> holds;
    for (int k = held; k <= held + holdsAhead; ++k) holds.emplace_back(dataFileOf(k));

    TmuxPane pane(control_, board_.path(), {"q.cfg"});
    ASSERT_EQ(pane.started().status, 0) << pane.started().output;
    ASSERT_TRUE(holds.front().reached(kWaitLimit))
        << "the run did not reach " << held << ".dat; pane:\n"
        << pane.snapshot().raw;
    if (c.keys == nullptr) {
        // Under Wine the process started is Wine's start.exe, the program another process of
        // its group: the signal goes to the group.
        ASSERT_EQ(::kill(underWine() ? -::getpgid(pane.pid()) : pane.pid(), c.signal), 0);
    } else if (underWine()) {
        ASSERT_EQ(pane.tmux({"send-keys", c.keys}).status, 0);
    } else {
        ASSERT_TRUE(pane.sendKeysTaken(c.keys));
    }
    // The interrupt has been taken (on POSIX): the run completes the data file it is held in
    // and stops before the next record. Under Wine it goes on, record by record, until the
    // event has reached it.
    int last = held;
    const auto ended = [&] { return fileExists(control_ / "status"); };
    for (;;) {
        ASSERT_TRUE(holds.front().release(kWaitLimit));
        holds.pop_front();
        if (holdsAhead > 0 && last + holdsAhead < records) {
            holds.emplace_back(dataFileOf(last + holdsAhead + 1));
        }
        ASSERT_TRUE(waitUntil([&] {
            return ended() || (!holds.empty() && holds.front().reached());
        })) << "the program did not end; pane:\n"
            << pane.snapshot().raw;
        if (ended()) break;
        ++last;
    }

    Snapshot shot;
    ASSERT_TRUE(pane.settled("status", shot)) << "the program did not end; pane:\n" << shot.raw;
    holds.clear();
    EXPECT_EQ(pane.status(), 128 + c.signal);
    EXPECT_TRUE(shot.cursorShown);
    // The walk stops between two records and the run ends as after the whole list, with
    // the cursor on row 13, column 1; typed keys left nothing on the screen.
    EXPECT_EQ(shot.cursorRow, 12);
    EXPECT_EQ(shot.cursorColumn, 0);
    EXPECT_EQ(paneText(shot).find('^'), std::string::npos) << paneText(shot);
    EXPECT_EQ(pane.stty("after"), pane.stty("before"));

    ASSERT_EQ(pane.letShellGoOn().status, 0);
    Snapshot after;
    ASSERT_TRUE(pane.settled("after", after)) << "the shell did not go on; pane:\n" << after.raw;
    EXPECT_TRUE(showsAfterInDefaultColours(after, shot.cursorRow, shot.cursorColumn)) << after.raw;

    // Data files 1 to the last one written with the new content, every one complete; after
    // it, the old files as they were, or none.
    for (int k = 1; k <= last; ++k) {
        ASSERT_EQ(readFile(dataFileOf(k)), expectedDataFile(k)) << k << ".dat";
    }
    for (int k = last + 1; k <= records; ++k) {
        if (c.overOldFiles) {
            ASSERT_EQ(readFile(dataFileOf(k)), oldDataFile(k)) << k << ".dat";
        } else {
            ASSERT_FALSE(fileExists(dataFileOf(k))) << k << ".dat";
        }
    }
    EXPECT_EQ(dataFileNumbers(board_.path()).size(),
              static_cast<std::size_t>(c.overOldFiles ? records : last));
    EXPECT_TRUE(showsText(shot, panelWithRecord(last)));
}

const InterruptCase kInterruptCases[] = {
    {"CtrlC", SIGINT, "C-c", false},
    {"CtrlBackslash", SIGQUIT, "C-\\", false},
    {"CtrlCOverExistingDataFiles", SIGINT, "C-c", true},
    {"Sigint", SIGINT, nullptr, false},
    {"Sigterm", SIGTERM, nullptr, false},
    {"Sighup", SIGHUP, nullptr, false},
    {"Sigquit", SIGQUIT, nullptr, false},
    {"SigtermOverExistingDataFiles", SIGTERM, nullptr, true},
    // Every other signal that would end the process, over the data files of an earlier run.
    {"Sigalrm", SIGALRM, nullptr, true},
    {"Sigusr1", SIGUSR1, nullptr, true},
    {"Sigusr2", SIGUSR2, nullptr, true},
    {"Sigxcpu", SIGXCPU, nullptr, true},
    {"Sigvtalrm", SIGVTALRM, nullptr, true},
    {"Sigprof", SIGPROF, nullptr, true},
    {"Sigio", SIGIO, nullptr, true},
#ifdef SIGPWR
    {"Sigpwr", SIGPWR, nullptr, true},
#endif
#ifdef SIGSTKFLT
    {"Sigstkflt", SIGSTKFLT, nullptr, true},
#endif
    // The real-time signals, whose numbers the system gives when the program runs.
    {"Sigrtmin", SIGRTMIN, nullptr, true},
    {"SigrtminPlus1", SIGRTMIN + 1, nullptr, true},
    {"Sigrtmax", SIGRTMAX, nullptr, true},
};

INSTANTIATE_TEST_SUITE_P(TerminalSignals, TerminalInterrupt, ::testing::ValuesIn(kInterruptCases),
                         [](const ::testing::TestParamInfo<InterruptCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- One request sent twice, a second request -------------------------------------------

// The rows of a dump: its lines without their line ends.
std::vector<std::string> dumpRows(const std::string& dump) {
    std::vector<std::string> rows;
    std::size_t from = 0;
    for (std::size_t end; (end = dump.find('\n', from)) != std::string::npos; from = end + 1) {
        rows.push_back(dump.substr(from, end - from));
    }
    EXPECT_EQ(from, dump.size()) << "the dump does not end with a line end";
    return rows;
}

class TerminalRequestTwice : public TerminalTest, public ::testing::WithParamInterface<bool> {};

// A supervisor (`timeout`, say) signals the process and then its process group: the one
// request arrives twice at once, and is met as one. The run completes the data file it is
// held in and ends as after an interrupt, on the screen or with the screen in a file.
TEST_P(TerminalRequestTwice, TheSameSignalTwiceAtOnceEndsTheRunAsOnce) {
    QUENLO_SKIP_UNDER_WINE("SIGTERM ends the Wine process");
    const bool toFile = GetParam();
    constexpr int kHeld = 30;
    prepareList(kHeld + 100);
    HeldDataFile held(dataFileOf(kHeld));
    PaneOptions options;
    if (toFile) options.outputFile = control_ / "screen.txt";
    TmuxPane pane(control_, board_.path(), {"q.cfg"}, options);
    ASSERT_EQ(pane.started().status, 0) << pane.started().output;
    ASSERT_TRUE(held.reached(kWaitLimit)) << pane.snapshot().raw;
    // The second one once the first is taken (two pending at once would be one to the
    // system).
    ASSERT_EQ(::kill(pane.pid(), SIGTERM), 0);
    ASSERT_TRUE(waitUntil([&] { return !signalPending(pane.pid(), SIGTERM); }));
    ASSERT_EQ(::kill(pane.pid(), SIGTERM), 0);
    ASSERT_TRUE(held.release(kWaitLimit));

    Snapshot shot;
    ASSERT_TRUE(pane.settled("status", shot)) << "the program did not end; pane:\n" << shot.raw;
    EXPECT_EQ(pane.status(), 128 + SIGTERM);
    EXPECT_EQ(pane.stty("after"), pane.stty("before"));
    for (int k = 1; k <= kHeld; ++k) {
        ASSERT_EQ(readFile(dataFileOf(k)), expectedDataFile(k)) << k << ".dat";
    }
    EXPECT_FALSE(fileExists(dataFileOf(kHeld + 1)));
    if (toFile) {
        EXPECT_TRUE(showsRows(dumpRows(readFile(control_ / "screen.txt")), panelWithRecord(kHeld)));
    } else {
        expectEndedShowing(pane, shot, kHeld);
        EXPECT_TRUE(shot.cursorShown);
    }
}

INSTANTIATE_TEST_SUITE_P(TerminalSignals, TerminalRequestTwice, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ScreenInAFile" : "OnTheScreen");
                         });

// A run that hangs in a data file after the first request (a store that never returns) is
// ended at once by a second one a noticeable time later, as a user's second Ctrl-C: the
// terminal handed back, the status the first one asked for. The signal is sent again until
// the run ends; the held data file is never let go.
TEST_F(TerminalTest, ASecondRequestLaterEndsARunThatHangs) {
    QUENLO_SKIP_UNDER_WINE("SIGTERM ends the Wine process");
    constexpr int kHeld = 30;
    prepareList(kHeld + 100);
    HeldDataFile held(dataFileOf(kHeld));
    TmuxPane pane(control_, board_.path(), {"q.cfg"});
    ASSERT_EQ(pane.started().status, 0) << pane.started().output;
    ASSERT_TRUE(held.reached(kWaitLimit)) << pane.snapshot().raw;
    ASSERT_EQ(::kill(pane.pid(), SIGTERM), 0);
    ASSERT_TRUE(waitUntil([&] { return !signalPending(pane.pid(), SIGTERM); }));
    ASSERT_TRUE(waitUntil([&] {
        if (fileExists(control_ / "status")) return true;
        ::kill(pane.pid(), SIGINT);
        return false;
    })) << "the program did not end; pane:\n"
        << pane.snapshot().raw;
    Snapshot shot;
    ASSERT_TRUE(pane.settled("status", shot)) << shot.raw;
    EXPECT_EQ(pane.status(), 128 + SIGTERM);
    EXPECT_TRUE(shot.cursorShown);
    EXPECT_EQ(pane.stty("after"), pane.stty("before"));
}

// ---- Stopped and continued, resized, held ------------------------------------------------

TEST_F(TerminalTest, CtrlZHandsTheTerminalBackAndFgRedrawsTheWholeScreen) {
    QUENLO_SKIP_UNDER_WINE("Windows has no job control: Ctrl-Z stops no program");
    constexpr int kRecords = 200;
    prepareList(kRecords);
    HeldDataFile held(dataFileOf(50));
    ShellPane pane(control_, board_.path());
    ASSERT_EQ(pane.started().status, 0) << pane.started().output;
    ASSERT_TRUE(pane.type(pane.startLine({"q.cfg"})));
    // Stopped while it is held in the middle of the walk.
    ASSERT_TRUE(held.reached(kWaitLimit)) << pane.snapshot().raw;
    ASSERT_TRUE(waitUntil([&] { return fileExists(control_ / "pid"); }));
    const pid_t pid = pane.pid();
    ASSERT_EQ(pane.tmux({"send-keys", "C-z"}).status, 0);
    ASSERT_TRUE(waitUntil([&] { return processStopped(pid); })) << pane.snapshot().raw;

    // Stopped: the shell has the terminal in its own modes and look.
    ASSERT_TRUE(pane.type("stty -a > '" + control_.path() + "/stty.tmp' && mv '" + control_.path() +
                          "/stty.tmp' '" + control_.path() + "/stty.stopped'; " +
                          Pane::markerTitle("stty.stopped")));
    Snapshot stopped;
    ASSERT_TRUE(pane.settled("stty.stopped", stopped)) << stopped.raw;
    EXPECT_EQ(pane.stty("stopped"), pane.stty("before"));
    EXPECT_TRUE(stopped.cursorShown);
    EXPECT_TRUE(showsInDefaultColours(stopped, stopped.cursorRow, stopped.cursorColumn - 2, "> "))
        << stopped.raw;

    ASSERT_TRUE(pane.type(pane.thenRecord("fg")));
    ASSERT_TRUE(held.release(kWaitLimit));
    Snapshot shot;
    ASSERT_TRUE(pane.settled("status", shot)) << "the program did not end; pane:\n" << shot.raw;
    EXPECT_EQ(pane.status(), 0);
    // Everything the shell wrote over the screen is gone; the prompt follows on row 13.
    ExpectedScreen expected = panelWithRecord(kRecords);
    expected.place(13, 1, "> ");
    EXPECT_TRUE(showsText(shot, expected));
    EXPECT_TRUE(showsColours(shot, {{1, 10, kYellowOnBlue}, {11, 11, kRedOnLightGrey}}))
        << shot.raw;
    EXPECT_EQ(shot.cursorRow, 12);
    EXPECT_EQ(shot.cursorColumn, 2);
    EXPECT_TRUE(shot.cursorShown);
    EXPECT_EQ(pane.stty("after"), pane.stty("before"));
    for (int k : {1, kRecords / 2, kRecords}) {
        EXPECT_EQ(readFile(board_ / (std::to_string(k) + ".dat")), expectedDataFile(k)) << k;
    }
}

TEST_F(TerminalTest, AResizeDuringTheRunRedrawsTheWholeScreen) {
    QUENLO_SKIP_UNDER_WINE("Wine's console keeps the size it started with");
    // The run is held from record 50 on, and let go on record by record: a resize is seen
    // between two records, and its frame goes out when the next frame is due. At each size
    // the run goes on by 100 records at least.
    constexpr int kFirstHeld = 50;
    constexpr int kStepsPerSize = 100;
    constexpr int kHeld = 400;
    constexpr int kRecords = kFirstHeld + kHeld + 10;
    prepareList(kRecords);
    std::deque<HeldDataFile> holds;
    for (int k = kFirstHeld; k < kFirstHeld + kHeld; ++k) holds.emplace_back(dataFileOf(k));
    TmuxPane pane(control_, board_.path(), {"q.cfg"});
    ASSERT_EQ(pane.started().status, 0) << pane.started().output;
    std::size_t at = 0;
    ASSERT_TRUE(holds[at].reached(kWaitLimit)) << pane.snapshot().raw;
    // The held record written, and the run held at the next one.
    const auto step = [&] {
        if (!holds[at].release(kWaitLimit) || ++at == holds.size()) return false;
        return holds[at].reached(kWaitLimit);
    };

    // Each size in turn, until the program has drawn its panel in it.
    struct Size {
        int columns, rows;
    };
    for (const Size size : {Size{40, 8}, Size{kColumns, kRows}}) {
        SCOPED_TRACE(::testing::Message() << size.columns << "x" << size.rows);
        ASSERT_EQ(pane.tmux({"resize-window", "-x", std::to_string(size.columns), "-y",
                             std::to_string(size.rows)})
                      .status,
                  0);
        const std::string topRow = "┌" + [&] {
            std::string rule;
            for (int column = 2; column < std::min(size.columns, kColumns); ++column) rule += "─";
            return rule;
        }() + (size.columns >= kColumns ? "┐" : "─");
        const auto drawn = [&] {
            const Snapshot shot = pane.snapshot();
            return static_cast<int>(shot.text.size()) == size.rows &&
                   shot.text[0].rfind(topRow, 0) == 0;
        };
        for (int steps = 0; steps < kStepsPerSize; ++steps) ASSERT_TRUE(step()) << steps;
        bool shown = drawn();
        while (!shown && step()) shown = drawn();
        ASSERT_TRUE(shown) << "not drawn in the new size by " << kFirstHeld + at << ".dat:\n"
                           << pane.snapshot().raw;
    }
    for (; at < holds.size(); ++at) ASSERT_TRUE(holds[at].release(kWaitLimit)) << at;
    Snapshot shot;
    ASSERT_TRUE(pane.settled("status", shot)) << "the program did not end; pane:\n" << shot.raw;
    EXPECT_EQ(pane.status(), 0);
    expectEndedShowing(pane, shot, kRecords);
}

// Holds the pane's output with Ctrl-S while the run is held at `held`, then lets the run go
// on and waits until the last of `records` data files is complete: the conversion goes on
// while its terminal is held.
::testing::AssertionResult heldWhileTheRunEnds(const Pane& pane, HeldDataFile& held,
                                               const std::string& lastFile, int records) {
    if (!held.reached(kWaitLimit)) {
        return ::testing::AssertionFailure() << "the run did not start; pane:\n"
                                             << pane.snapshot().raw;
    }
    if (const auto taken = pane.sendKeysTaken("C-s"); !taken) return taken;
    if (!held.release(kWaitLimit) || !waitUntil([&] {
            return fileExists(lastFile) && readFile(lastFile) == expectedDataFile(records);
        })) {
        return ::testing::AssertionFailure()
               << "the conversion did not go on while the terminal was held";
    }
    return ::testing::AssertionSuccess();
}

// Four times the give-up of a wait for a terminal that takes nothing on the other ways out.
constexpr auto kPastEveryGiveUp = 1s;

TEST_F(TerminalTest, CtrlSHoldsTheScreenButNotTheConversion) {
    QUENLO_SKIP_UNDER_WINE("under Wine Ctrl-S reaches the console as a key and holds no output");
    constexpr int kRecords = 3000;
    prepareList(kRecords);
    HeldDataFile held(dataFileOf(50));
    TmuxPane pane(control_, board_.path(), {"q.cfg"});
    ASSERT_EQ(pane.started().status, 0) << pane.started().output;
    ASSERT_TRUE(heldWhileTheRunEnds(pane, held, dataFileOf(kRecords), kRecords));
    // Only the final frame waits for the terminal, and as long as it is held: well past the
    // quarter of a second the other ways out give it, the run has not given up and ended.
    std::this_thread::sleep_for(kPastEveryGiveUp);
    EXPECT_FALSE(fileExists(control_ / "status"));
    ASSERT_EQ(pane.tmux({"send-keys", "C-q"}).status, 0);

    Snapshot shot;
    ASSERT_TRUE(pane.settled("status", shot)) << "the program did not end; pane:\n" << shot.raw;
    EXPECT_EQ(pane.status(), 0);
    expectEndedShowing(pane, shot, kRecords);
    EXPECT_TRUE(shot.cursorShown);
    ASSERT_EQ(pane.letShellGoOn().status, 0);
    Snapshot after;
    ASSERT_TRUE(pane.settled("after", after)) << "the shell did not go on; pane:\n" << after.raw;
    EXPECT_TRUE(showsAfterInDefaultColours(after, shot.cursorRow, shot.cursorColumn)) << after.raw;
}

TEST_F(TerminalTest, ASignalWhileTheFinalFrameWaitsForAHeldTerminalEndsAtOnce) {
    QUENLO_SKIP_UNDER_WINE(
        "under Wine Ctrl-S reaches the console as a key and holds no output, and "
        "SIGTERM ends the Wine process");
    constexpr int kRecords = 3000;
    prepareList(kRecords);
    HeldDataFile held(dataFileOf(50));
    TmuxPane pane(control_, board_.path(), {"q.cfg"});
    ASSERT_EQ(pane.started().status, 0) << pane.started().output;
    ASSERT_TRUE(heldWhileTheRunEnds(pane, held, dataFileOf(kRecords), kRecords));
    ASSERT_FALSE(fileExists(control_ / "status"));
    ASSERT_EQ(::kill(pane.pid(), SIGTERM), 0);
    // It ends with the output still held: the modes are put back, though the bytes that
    // would show the cursor again cannot reach the held terminal.
    ASSERT_TRUE(waitUntil([&] { return fileExists(control_ / "status"); }));
    EXPECT_EQ(pane.status(), 128 + SIGTERM);
    EXPECT_EQ(pane.stty("after"), pane.stty("before"));
    ASSERT_EQ(pane.tmux({"send-keys", "C-q"}).status, 0);
}

TEST_F(TerminalTest, CtrlCWhileTheConfigurationIsReadEndsAtOnce) {
    // The configuration is a FIFO that gives its first line and no more: the program waits
    // for the second.
    ASSERT_EQ(::mkfifo((board_ / "q.cfg").c_str(), 0600), 0);
    const int fifo = ::open((board_ / "q.cfg").c_str(), O_RDWR);
    ASSERT_GE(fifo, 0);
    ASSERT_EQ(::write(fifo, "DIR.LST\r\n", 9), 9);
    TmuxPane pane(control_, board_.path(), {"q.cfg"});
    ASSERT_EQ(pane.started().status, 0) << pane.started().output;
    ASSERT_TRUE(waitUntil([&] { return fileExists(control_ / "pid"); }));
    const pid_t group = ::getpgid(pane.pid());
    ASSERT_TRUE(waitUntil([&] { return groupHasOpen(group, board_ / "q.cfg"); }))
        << "the program did not open its configuration";
    ASSERT_EQ(pane.tmux({"send-keys", "C-c"}).status, 0);
    Snapshot shot;
    ASSERT_TRUE(pane.settled("status", shot)) << "the program did not end; pane:\n" << shot.raw;
    ::close(fifo);
    EXPECT_EQ(pane.status(), 128 + SIGINT);
    EXPECT_TRUE(shot.cursorShown);
    EXPECT_EQ(pane.stty("after"), pane.stty("before"));
    EXPECT_EQ(dataFileNumbers(board_.path()), std::vector<int>{});
    ASSERT_EQ(pane.letShellGoOn().status, 0);
    Snapshot after;
    ASSERT_TRUE(pane.settled("after", after)) << after.raw;
    EXPECT_TRUE(showsAfterInDefaultColours(after, shot.cursorRow, shot.cursorColumn)) << after.raw;
}

// ---- Standard error on the terminal -----------------------------------------------------

// With the screen in a file, the failure's line goes to the terminal, in the characters the
// screen shows for its bytes: byte 0x9A of a name is Ü there, and 0x9B (the 8-bit escape
// sequence introducer) the ¢ sign.
TEST_F(TerminalTest, WithTheScreenInAFileTheLineOnTheTerminalShowsTheNamesCharacters) {
    board_.configure({"\x9a\x9bX.LST", "B", "C", "D", "E", "F", "G"});
    PaneOptions options;
    options.outputFile = control_ / "screen.txt";
    TmuxPane pane(control_, board_.path(), {"q.cfg"}, options);
    ASSERT_EQ(pane.started().status, 0) << pane.started().output;
    Snapshot shot;
    ASSERT_TRUE(pane.settled("status", shot)) << "the program did not end; pane:\n" << shot.raw;
    EXPECT_EQ(pane.status(), 53);
    EXPECT_NE(paneText(shot).find("quenlo: error 53 (File not found): '\u00dc\u00a2X.LST': "),
              std::string::npos)
        << paneText(shot);
    EXPECT_EQ(readFile(control_ / "screen.txt").find("quenlo: error"), std::string::npos);
    EXPECT_EQ(pane.stty("after"), pane.stty("before"));
}

// ---- A small terminal, the key wait ------------------------------------------------------

TEST_F(TerminalTest, InA12RowTerminalTheErrorBoxIsStillReadable) {
    PaneOptions options;
    options.rows = 12;
    TmuxPane pane(control_, board_.path(), {"q.cfg"}, options);
    ASSERT_EQ(pane.started().status, 0) << pane.started().output;
    Snapshot shot;
    ASSERT_TRUE(pane.settled("status", shot)) << "the program did not end; pane:\n" << shot.raw;
    EXPECT_EQ(pane.status(), 53);
    // The box (rows 14 to 17) lies below the terminal: the final screen follows as text,
    // the line of standard error below the box in it, and the cursor below that line, which
    // takes as many rows as its length needs.
    const std::string text = paneText(shot);
    const std::size_t code = text.find("Error code [ 53 ] has occored");
    const std::size_t meaning = text.find("Meaning : File not found");
    const std::size_t line = text.find("quenlo: error 53 (File not found): 'q.cfg'");
    ASSERT_NE(code, std::string::npos) << text;
    ASSERT_NE(meaning, std::string::npos) << text;
    ASSERT_NE(line, std::string::npos) << text;
    EXPECT_LT(code, meaning);
    EXPECT_LT(meaning, line);
    const int lineRows =
        ExpectedScreen().putLines(1, {"quenlo: error 53 (File not found): 'q.cfg': " +
                                      notFoundReason(board_.path(), "q.cfg", "File not found.")}) -
        1;
    EXPECT_TRUE(shot.cursorShown);
    EXPECT_EQ(shot.cursorRow, 3 + lineRows);
    EXPECT_EQ(shot.cursorColumn, 0);
    EXPECT_EQ(pane.stty("after"), pane.stty("before"));
    ASSERT_EQ(pane.letShellGoOn().status, 0);
    Snapshot after;
    ASSERT_TRUE(pane.settled("after", after)) << after.raw;
    EXPECT_TRUE(showsAfterInDefaultColours(after, shot.cursorRow, 0)) << after.raw;
}

// A terminal of 17 rows holds the box (rows 14 to 17) but not the line below it: the terminal
// scrolls up a row before it is handed back, so that the line of standard error and the
// prompt come below the box's bottom border instead of over it.
TEST_F(TerminalTest, WhenTheBoxEndsOnTheLastRowTheLineGoesBelowIt) {
    PaneOptions options;
    options.rows = 17;
    TmuxPane pane(control_, board_.path(), {"q.cfg"}, options);
    ASSERT_EQ(pane.started().status, 0) << pane.started().output;
    Snapshot shot;
    ASSERT_TRUE(pane.settled("status", shot)) << "the program did not end; pane:\n" << shot.raw;
    EXPECT_EQ(pane.status(), 53);
    const std::vector<std::string> box = errorBoxFileNotFound().rows();
    int lineRow = -1;
    for (int row = 0; row < static_cast<int>(shot.text.size()); ++row) {
        if (shot.text[static_cast<std::size_t>(row)].starts_with(
                "quenlo: error 53 (File not found): 'q.cfg'")) {
            lineRow = row;
        }
    }
    ASSERT_GE(lineRow, 4) << paneText(shot);
    // The box whole, one row up per row the line and the prompt took.
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(shot.text[static_cast<std::size_t>(lineRow - 4 + row)],
                  box[static_cast<std::size_t>(13 + row)])
            << paneText(shot);
    }
    EXPECT_EQ(pane.stty("after"), pane.stty("before"));
}

// Ctrl-C at the key wait after a plain report: in process on a pseudo-terminal, its faults
// scripted (tests/app/posix_host_runs_test.cpp).

// ---- Job control --------------------------------------------------------------------------

// The interactive shells a user runs the program from: they differ in when they send SIGCONT
// (bash not to a job that runs in the background already when it is brought to the front).
struct JobShell {
    const char* name;
    const char* command;
};

void PrintTo(const JobShell& c, std::ostream* os) {
    *os << c.name;
}

class TerminalJobs : public TerminalTest, public ::testing::WithParamInterface<JobShell> {
  protected:
    void SetUp() override {
        TerminalTest::SetUp();
        if (IsSkipped()) return;
        QUENLO_SKIP_UNDER_WINE("Windows has no job control");
        if (runCommand({"sh", "-c",
                        std::string("command -v ") + std::string(GetParam().command).substr(0, 4)})
                .status != 0) {
            GTEST_SKIP() << GetParam().command << " is not installed";
        }
        prepareList(kRecords);
        for (int record : kHeldRecords) holds_.emplace_back(dataFileOf(record));
    }
    // `stty -a` typed in the shell into the control directory as `name`, and read back.
    std::string shellModes(const ShellPane& pane, const std::string& name) {
        const std::string c = control_.path();
        if (!pane.type("stty -a > '" + c + "/" + name + ".tmp' && mv '" + c + "/" + name +
                       ".tmp' '" + c + "/" + name + "'")) {
            return "not typed";
        }
        if (!waitUntil([&] { return fileExists(control_ / name); })) return "not taken";
        return readFile(control_ / name);
    }
    // The run started from the shell in the front, once it is held at the first held record.
    ::testing::AssertionResult startInFront(const ShellPane& pane, pid_t& pid) {
        if (pane.started().status != 0) {
            return ::testing::AssertionFailure() << pane.started().output;
        }
        if (!pane.type(pane.startLine({"q.cfg"}))) return ::testing::AssertionFailure();
        if (!holds_.front().reached(kWaitLimit) ||
            !waitUntil([&] { return fileExists(control_ / "pid"); })) {
            return ::testing::AssertionFailure() << "not held; pane:\n" << pane.snapshot().raw;
        }
        pid = pane.pid();
        return ::testing::AssertionSuccess();
    }
    // The run held at held record `from` let go on until it is held at the next one.
    ::testing::AssertionResult goOn(std::size_t from) {
        if (!holds_[from].release(kWaitLimit) || !holds_[from + 1].reached(kWaitLimit)) {
            return ::testing::AssertionFailure()
                   << "the run did not go on from " << kHeldRecords[from] << ".dat to "
                   << kHeldRecords[from + 1] << ".dat";
        }
        return ::testing::AssertionSuccess();
    }
    // The run let go on from held record `from` to its end.
    ::testing::AssertionResult goOnToTheEnd(std::size_t from) {
        for (std::size_t k = from; k < holds_.size(); ++k) {
            if (!holds_[k].release(kWaitLimit)) {
                return ::testing::AssertionFailure() << "not let go at " << kHeldRecords[k];
            }
        }
        return ::testing::AssertionSuccess();
    }
    // Ctrl-Z typed, and the run seen stopped.
    static ::testing::AssertionResult stopWithCtrlZ(const ShellPane& pane, pid_t pid) {
        if (pane.tmux({"send-keys", "C-z"}).status != 0 ||
            !waitUntil([&] { return processStopped(pid); })) {
            return ::testing::AssertionFailure() << "not stopped; pane:\n" << pane.snapshot().raw;
        }
        return ::testing::AssertionSuccess();
    }
    // The run's last screen with the shell's prompt after it on row 13.
    static ExpectedScreen finalScreenWithPrompt() {
        ExpectedScreen expected = panelWithRecord(kRecords);
        expected.place(13, 1, "> ");
        return expected;
    }
    // Every data file of the list written, each with its nine lines.
    void expectAllDataFiles() const {
        ASSERT_EQ(dataFileNumbers(board_.path()).size(), static_cast<std::size_t>(kRecords));
        for (int k : {1, kHeldRecords[1], kRecords}) {
            EXPECT_EQ(readFile(dataFileOf(k)), expectedDataFile(k)) << k;
        }
    }

    static constexpr int kRecords = 3000;
    // Where the run is held: near its start, and twice further on, a thousand records apart.
    static constexpr std::array<int, 3> kHeldRecords = {50, 1000, 2000};
    std::deque<HeldDataFile> holds_;
};

// Started with `&`, the run writes nothing to the terminal and leaves its modes alone, and the
// conversion goes to its end; its status tells the result.
TEST_P(TerminalJobs, StartedInTheBackgroundItConvertsWithoutTouchingTheTerminal) {
    ShellPane pane(control_, board_.path(), GetParam().command);
    ASSERT_EQ(pane.started().status, 0) << pane.started().output;
    ASSERT_TRUE(pane.type(pane.startLine({"q.cfg"}) + " &"));
    ASSERT_TRUE(holds_.front().reached(kWaitLimit)) << pane.snapshot().raw;
    EXPECT_EQ(shellModes(pane, "stty.running"), pane.stty("before"));
    ASSERT_TRUE(goOnToTheEnd(0));
    ASSERT_TRUE(pane.type(pane.thenRecord("wait")));
    Snapshot shot;
    ASSERT_TRUE(pane.settled("status", shot)) << "the program did not end; pane:\n" << shot.raw;
    EXPECT_EQ(pane.status(), 0);
    expectAllDataFiles();
    EXPECT_EQ(pane.stty("after"), pane.stty("before"));
    EXPECT_EQ(paneText(shot).find("PCBoard"), std::string::npos) << paneText(shot);
    EXPECT_TRUE(shot.cursorShown);
    EXPECT_TRUE(showsInDefaultColours(shot, shot.cursorRow, shot.cursorColumn - 2, "> "))
        << shot.raw;
}

// Ctrl-Z, then `bg`: the conversion goes on behind the shell, which keeps its modes and its
// screen; `fg` brings the whole screen back, and the run ends as in the front.
TEST_P(TerminalJobs, StoppedThenContinuedInTheBackgroundThenBroughtToTheFront) {
    ShellPane pane(control_, board_.path(), GetParam().command);
    pid_t pid = -1;
    ASSERT_TRUE(startInFront(pane, pid));
    ASSERT_TRUE(stopWithCtrlZ(pane, pid));

    ASSERT_TRUE(pane.type("bg"));
    ASSERT_TRUE(goOn(0)) << "the conversion does not go on in the background";
    EXPECT_EQ(shellModes(pane, "stty.background"), pane.stty("before"));
    // What the shell writes stays as it wrote it: the run draws nothing meanwhile, over a
    // thousand records.
    ASSERT_TRUE(pane.type("echo 'MARK''ED'"));
    ASSERT_TRUE(
        waitUntil([&] { return paneText(pane.snapshot()).find("MARKED") != std::string::npos; }));
    ASSERT_TRUE(goOn(1));
    const Snapshot behind = pane.snapshot();
    EXPECT_TRUE(behind.cursorShown);
    ASSERT_GE(behind.cursorRow, 1);
    EXPECT_EQ(behind.text[behind.cursorRow - 1].rfind("MARKED ", 0), 0u) << paneText(behind);
    EXPECT_TRUE(showsInDefaultColours(behind, behind.cursorRow, 0, "> ")) << behind.raw;

    ASSERT_TRUE(pane.type(pane.thenRecord("fg")));
    ASSERT_TRUE(goOnToTheEnd(2));
    Snapshot shot;
    ASSERT_TRUE(pane.settled("status", shot)) << "the program did not end; pane:\n" << shot.raw;
    EXPECT_EQ(pane.status(), 0);
    expectAllDataFiles();
    // Brought to the front, the screen was drawn again in full: the shell's lines are gone.
    EXPECT_TRUE(showsText(shot, finalScreenWithPrompt()));
    EXPECT_TRUE(showsColours(shot, {{1, 10, kYellowOnBlue}, {11, 11, kRedOnLightGrey}}))
        << shot.raw;
    EXPECT_EQ(shot.cursorRow, 12);
    EXPECT_TRUE(shot.cursorShown);
    EXPECT_EQ(pane.stty("after"), pane.stty("before"));
}

// `kill %1` on a stopped run ends it as the shell expects: the data file being written is
// completed, the status is 143, and the terminal stays the shell's.
// bash only: the POSIX shell's kill does not continue a stopped job, so that no program can
// end before it is continued.
class TerminalJobsUnderBash : public TerminalJobs {};

TEST_P(TerminalJobsUnderBash, KillOnAStoppedRunEndsIt) {
    ShellPane pane(control_, board_.path(), GetParam().command);
    pid_t pid = -1;
    ASSERT_TRUE(startInFront(pane, pid));
    ASSERT_TRUE(stopWithCtrlZ(pane, pid));
    // bash's wait can answer for the job as still stopped (148) before it has seen the
    // continued job end: it is asked again then.
    ASSERT_TRUE(pane.type(
        pane.thenRecord("kill %1; s=148; while [ $s = 148 ]; do wait %1; s=$?; done; (exit $s)")));
    // bash sends the stopped job SIGTERM, then SIGCONT: once the run goes again, held where it
    // was stopped, the termination request has come.
    ASSERT_TRUE(waitUntil([&] { return !processStopped(pid); })) << pane.snapshot().raw;
    ASSERT_TRUE(holds_.front().release(kWaitLimit));
    Snapshot shot;
    ASSERT_TRUE(pane.settled("status", shot)) << "the program did not end; pane:\n" << shot.raw;
    holds_.clear();
    EXPECT_EQ(pane.status(), 128 + SIGTERM);
    EXPECT_EQ(pane.stty("after"), pane.stty("before"));
    EXPECT_TRUE(shot.cursorShown);
    // The data file it was held in is complete, and the walk ended there.
    std::vector<int> written(static_cast<std::size_t>(kHeldRecords[0]));
    std::iota(written.begin(), written.end(), 1);
    EXPECT_EQ(dataFileNumbers(board_.path()), written);
    for (int k : {1, kHeldRecords[0]}) {
        EXPECT_EQ(readFile(dataFileOf(k)), expectedDataFile(k)) << k;
    }
}

// Output held with Ctrl-S while the writer waits for the terminal: a stop still stops the run
// at once, and the conversion was not held up by the terminal.
TEST_P(TerminalJobs, AHeldTerminalDoesNotHoldUpAStop) {
    ShellPane pane(control_, board_.path(), GetParam().command);
    pid_t pid = -1;
    ASSERT_TRUE(startInFront(pane, pid));
    ASSERT_TRUE(pane.sendKeysTaken("C-s"));
    ASSERT_TRUE(goOn(0)) << "the conversion is held up by the terminal";
    ASSERT_EQ(::kill(pid, SIGTSTP), 0);
    ASSERT_TRUE(waitUntil([&] { return processStopped(pid); })) << "the stop is held up";
    ASSERT_EQ(pane.tmux({"send-keys", "C-q"}).status, 0);
    ASSERT_TRUE(pane.type(pane.thenRecord("fg")));
    ASSERT_TRUE(goOnToTheEnd(1));
    Snapshot shot;
    ASSERT_TRUE(pane.settled("status", shot)) << "the program did not end; pane:\n" << shot.raw;
    EXPECT_EQ(pane.status(), 0);
    expectAllDataFiles();
    EXPECT_EQ(pane.stty("after"), pane.stty("before"));
    EXPECT_TRUE(showsText(shot, finalScreenWithPrompt()));
}

INSTANTIATE_TEST_SUITE_P(Shells, TerminalJobsUnderBash,
                         ::testing::Values(JobShell{"Bash", "bash --norc --noprofile -i"}),
                         [](const ::testing::TestParamInfo<JobShell>& info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Shells, TerminalJobs,
                         ::testing::Values(JobShell{"PosixShell", "sh -i"},
                                           JobShell{"Bash", "bash --norc --noprofile -i"}),
                         [](const ::testing::TestParamInfo<JobShell>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quenlo::test
