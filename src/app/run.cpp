// SPDX-License-Identifier: MIT
#include "app/run.h"

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/error_trap.h"
#include "app/version.h"
#include "conversion/configuration.h"
#include "conversion/data_file_writer.h"
#include "conversion/dir_list_reader.h"
#include "display/display.h"
#include "display/standard_output.h"
#include "files/file_table.h"
#include "screen/conversion_screen.h"
#include "screen/screen_layout.h"
#include "screen/text_console.h"

namespace quenlo {

namespace {

// The file numbers the run uses: the configuration file and then DIR.LST under 1, the data
// file of a pass under 3.
constexpr int kListFile = 1;
constexpr int kDataFile = 3;

// Everything a run works on. The console rings through the display.
struct Run {
    Run(FileSystem& fileSystem, const Terminal& t, CommandLineStyle commandLineStyle)
        : terminal(t),
          style(commandLineStyle),
          output(t.streams),
          console([this] { display.bell(); }),
          display(t, output, console),
          files(fileSystem),
          linesAfterScreen(t.streams.stdoutIsDrawable() && t.streams.stderrIsTerminal()) {}
    const Terminal terminal;
    const CommandLineStyle style;
    StandardOutput output;
    TextConsole console;
    Display display;
    FileTable files;
    ErrorTrap trap;
    std::string boxTitle;  // shared by the usage box and the error box
    int status = kExitNormal;
    int interruptStatus = 0;  // the first interrupt's, once one came
    bool boxShown = false;    // the error box was drawn in full
    // Every failure and every usage case is also told on standard error, one line each. When
    // standard output and standard error are both terminals, the lines wait until the screen
    // is handed back, and go below it.
    bool linesAfterScreen;
    std::vector<std::string> heldLines;
};

// A line for standard error: written now, or held for below the screen.
void writeErrorLine(Run& run, std::string line) {
    if (run.linesAfterScreen) {
        run.heldLines.push_back(std::move(line));
    } else {
        run.terminal.streams.writeStderr(line);
    }
}

void writeFailureLine(Run& run, const QuenloError& failure) {
    writeErrorLine(run, failureLine(failure));
}

// The usage box, with the reason on standard error: an unknown option, then the synopsis.
int showUsage(Run& run, const CommandLine& commandLine) {
    if (commandLine.request == Request::UnknownOption) {
        writeErrorLine(run, unknownOptionLine(commandLine.name, run.style));
    }
    writeErrorLine(run, usageLine());
    drawUsageBox(run.console, run.boxTitle);
    return kExitUsage;
}

void writeHeldLines(Run& run) {
    for (const std::string& line : run.heldLines) run.terminal.streams.writeStderr(line);
    run.heldLines.clear();
}

// What reached the process since the last look: an interrupt is kept for the run's end, and
// a terminal that no longer shows what was drawn is drawn again in full.
void takeEvents(Run& run) {
    const TerminalEvents events = run.terminal.events.takeEvents();
    if (run.interruptStatus == 0) run.interruptStatus = events.interruptStatus;
    if (events.resized || events.resumed) run.display.redrawAll();
}

bool interrupted(Run& run) {
    takeEvents(run);
    return run.interruptStatus != 0;
}

// The display brought up to date with what the run did and what reached the process.
void refreshDisplay(Run& run) {
    takeEvents(run);
    run.display.refresh();
}

void convertList(Run& run, const Configuration& configuration) {
    DirListReader reader(run.files, kListFile);
    reader.open(configuration.line(1));
    // One run at a time writes the data files of a directory.
    run.files.lockWorkingDirectory();
    // From here data files are written: an interrupt is only recorded, and the walk stops
    // before the next record, so that the file being written is complete and closed.
    run.terminal.events.setInterruptHandling(InterruptHandling::Record);
    for (long long n = 1;;) {
        refreshDisplay(run);
        if (run.interruptStatus != 0) return;
        if (reader.atEnd()) return;
        const std::string fileName = dataFileName(n);
        const std::string page = pageName(n);
        ++n;
        DirListRecord record;
        record.directoryPath = reader.readDirectoryPath();
        const ListRule rule = endOfListRule(record.directoryPath, reader.recordComplete());
        if (rule == ListRule::EndOfList) return;
        if (rule != ListRule::Continue) {
            if (rule == ListRule::BlankPath) run.console.beep();
            raiseRecordFailure(reader, rule);
        }
        showField(run.console, ProgressRow::DirectoryPath, record.directoryPath);
        record.diskPath = reader.diskPath();
        showField(run.console, ProgressRow::DiskPath, record.diskPath);
        record.description = reader.description();
        showField(run.console, ProgressRow::Description, record.description);
        showOutputName(run.console, fileName);
        writeDataFile(run.files, kDataFile, fileName, record, page, configuration);
    }
}

// The driver's straight sequence; returns the exit status of its own two ends.
int driverSequence(Run& run, const CommandLine& commandLine) {
    run.trap.arm();
    run.console.clear();
    if (commandLine.request != Request::Convert) return showUsage(run, commandLine);
    const Configuration configuration = readConfiguration(run.files, commandLine.name);
    drawTitlePanel(run.console, std::string(kVersion));
    showListPath(run.console, configuration.line(1));
    // An interrupted walk ends as the whole list does; the exit status tells them apart.
    convertList(run, configuration);
    run.files.closeAll();
    showNormalEnd(run.console);
    return kExitNormal;
}

int exitStatusOf(ErrorCode code) {
    return code >= 1 && code <= 255 ? code : kExitInternalFailure;
}

// Runs one step of the run; the failure it raised, if any. Running out of memory is the
// failure of code 14, as for any text that cannot be made.
template <class Step>
std::optional<QuenloError> attempt(Step&& step) {
    try {
        step();
    } catch (const QuenloError& failure) {
        return failure;
    } catch (const std::bad_alloc&) {
        return QuenloError(codes::kOutOfStringSpace, Where::current());
    }
    return std::nullopt;
}

// A failure that the trap does not take: written as the plain report, its code kept. The exit
// status stays the error box's code when the box was drawn.
void writeFallbackReport(Run& run, const QuenloError& failure) {
    run.trap.take(failure.code());
    if (!run.boxShown) run.status = exitStatusOf(failure.code());
    takeEvents(run);
    run.display.report(fallbackReport(failure.code(), failure.where()));
    writeFailureLine(run, failure);
}

// The end of every run: the code cleared and the trap busy for good, then every open file
// closed with its block stored. A failure that came along (`unhandled`), or one on the way, is
// written as the fallback report; the closing then goes on with the files not closed yet.
void endRun(Run& run, std::optional<QuenloError> unhandled) {
    run.trap.beginEnding();
    for (;;) {
        if (unhandled) writeFallbackReport(run, *unhandled);
        unhandled = attempt([&] { run.files.closeAll(); });
        if (!unhandled) return;
    }
}

// After a fallback report on the console, the user reads it before the program ends: with
// standard input and output the console, whether the screen was drawn on it or not (TERM
// unset or "dumb").
void pauseAfterReport(Run& run) {
    if (run.trap.currentCode() == 0 || interrupted(run)) return;
    if (!run.terminal.streams.stdinIsTerminal() || !run.terminal.streams.stdoutIsConsole()) {
        return;
    }
    run.display.report("\r\nHit any key to return to system");
    run.terminal.events.waitForKey();
    takeEvents(run);
    run.display.report("\r\n");
}

// The code of a failing standard output, 0 when it took every byte. The failure gets its
// line on standard error like any other.
ErrorCode outputFailure(Run& run) {
    const ErrorCode output = run.output.failureCode();
    if (output != 0) {
        writeFailureLine(run, QuenloError(output, Where::current(), "standard output",
                                          run.output.failureReason()));
    }
    return output;
}

// An interrupt's status comes first, then the run's own failure, then that of standard
// output.
int finalStatus(Run& run) {
    const ErrorCode output = outputFailure(run);
    if (interrupted(run)) return run.interruptStatus;
    const bool ownFailure = run.status != kExitNormal && run.status != kExitUsage;
    return output != 0 && !ownFailure ? output : run.status;
}

// Where the terminal is handed back: on the line below a failure's box, so that its line on
// standard error and the shell's prompt come below the box; otherwise where the screen's rules
// put the cursor.
std::optional<CellPlace> handBackPlace(const Run& run) {
    if (!run.boxShown) return std::nullopt;
    return CellPlace{layout::kBelowErrorBoxRow, 1};
}

// Help and version, answered before anything else: no screen, no file touched.
int printInformation(Run& run, std::string_view text) {
    run.output.write(text);
    const ErrorCode output = outputFailure(run);
    writeHeldLines(run);
    return output != 0 ? output : kExitNormal;
}

}  // namespace

int runQuenlo(std::string_view commandLine, FileSystem& files, const Terminal& terminal,
              CommandLineStyle style) {
    Run run(files, terminal, style);
    const CommandLine request = readCommandLine(commandLine, run.style);
    if (request.request == Request::Help) return printInformation(run, helpText(run.style));
    if (request.request == Request::Version) return printInformation(run, versionText());
    // Until the walk no file is written: an interrupt ends the run at once.
    terminal.events.setInterruptHandling(InterruptHandling::EndAtOnce);
    run.display.start();

    // The one trap of the run: a failure of the driver goes to the error box; a failure the
    // trap does not take, or one while the box is drawn, to the fallback report.
    std::optional<QuenloError> failure =
        attempt([&] { run.status = driverSequence(run, request); });
    if (failure && run.trap.take(failure->code())) {
        run.status = exitStatusOf(failure->code());
        writeFailureLine(run, *failure);
        failure = attempt([&] { drawErrorBox(run.console, run.boxTitle, run.trap.currentCode()); });
        run.boxShown = !failure;
    }
    endRun(run, failure);
    // Every file is closed: from here an interrupt ends the run at once, also in the key
    // wait and while the final frame waits for the terminal.
    terminal.events.setInterruptHandling(InterruptHandling::EndAtOnce);
    pauseAfterReport(run);
    takeEvents(run);
    run.display.finish(handBackPlace(run));
    const int status = finalStatus(run);
    writeHeldLines(run);
    return status;
}

}  // namespace quenlo
