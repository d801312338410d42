/*
 * Takes one conversion from the raw command line to an exit status as a small state machine over a
 * single Run object. The driver stage reads the configuration and walks the list, writing one data
 * file per record. A failure in any stage is caught in one place, where the trap decides between
 * the error box and a plain fallback report. The ending stage follows in both cases, and its
 * return is the loop's normal way out. Console, display, file table and trap live in Run, so each
 * stage sees what the earlier ones left.
 */
#include "app/driver.h"

#include <algorithm>
#include <new>
#include <string>

#include "app/display.h"
#include "app/version.h"
#include "conversion/configuration.h"
#include "conversion/data_file_writer.h"
#include "conversion/dir_list_reader.h"
#include "errors/error_reporter.h"
#include "errors/error_trap.h"
#include "errors/file_ops.h"
#include "screen/text_console.h"
#include "screen/title_panel.h"

namespace quenlo {

namespace {

constexpr int kListFile = 1;
constexpr int kDataFile = 3;
constexpr int kFieldWidth = 45;

// Everything a run works on. The console rings through the display.
struct Run {
    // The bell lambda holds `this` and reaches `display`, which is built after `console`: it may
    // be called only once Run is complete, and Run must not be moved or copied.
    explicit Run(Host& h)
        : host(h), console([this] { display.bell(); }), display(h, console), files(h) {}
    Host& host;
    TextConsole console;
    Display display;
    FileTable files;
    ErrorTrap trap;
    std::string boxTitle;  // shared by the usage box and the error box
};

// A record's field on its progress row: cut to 45 characters and padded to exactly 45, so
// nothing of the previous record stays visible.
void showField(TextConsole& console, int row, const std::string& field) {
    // Column 35 plus 45 cells ends at column 79. A field of 10 characters is followed by 35
    // blanks; one of 50 loses its last 5.
    console.locate(row, 35);
    std::string shown(kFieldWidth, ' ');
    field.copy(shown.data(), std::min<std::size_t>(field.size(), kFieldWidth));
    console.writeLine(shown);
}

void convertList(Run& run, const Configuration& configuration) {
    DirListReader reader(run.files, kListFile);
    reader.open(configuration.line(1));
    for (long long n = 1;;) {
        run.display.refresh();
        if (reader.atEnd()) return;
        const std::string shownName = dataFileName(n);
        const std::string page = pageName(n);
        // Both names are made before the step, so a record's data file and page carry the same
        // number, starting from 1.
        ++n;
        DirListRecord record;
        record.directoryPath = reader.readDirectoryPath();
        // Tested before the disk path and description are read, so an end-of-list record leaves no
        // data file.
        if (applyEndOfListRule(record.directoryPath, run.console) == ListRule::EndOfList) return;
        showField(run.console, 6, record.directoryPath);
        record.diskPath = reader.readDiskPath();
        showField(run.console, 7, record.diskPath);
        record.description = reader.readDescription();
        showField(run.console, 8, record.description);
        run.console.locate(9, 34);
        run.console.writeLine(shownName);
        writeDataFile(run.files, kDataFile, shownName, record, page, configuration);
    }
}

// The driver's straight sequence; returns the exit status of its own ends.
int driverSequence(Run& run, std::string_view commandLine) {
    run.trap.arm();
    run.console.clear();
    const std::string argument = argumentText(commandLine);
    if (argument.empty()) {
        UsageBox(run.console, run.boxTitle);
        return kExitUsage;
    }
    const Configuration configuration = readConfiguration(run.files, argument);
    TitlePanel(run.console, std::string(kVersion));
    run.console.locate(4, 35);
    run.console.writeLine(configuration.line(1));
    convertList(run, configuration);
    // Closing comes before the final colour and cursor: a failure here leaves through the
    // exception and skips both.
    run.files.closeAll();
    run.console.setColor(7, 0);
    run.console.locate(13, 1);
    return kExitNormal;
}

int exitStatusOf(ErrorCode code) {
    // 53 stays 53, while 256, 0 and negative codes all become 255.
    return code >= 1 && code <= 255 ? code : 255;
}

// After a fallback report on the console, the user reads it before the program ends.
void pauseAfterReport(Run& run) {
    if (run.trap.currentCode() == 0) return;
    // With either stream redirected there is no prompt and no wait, so a scripted run does not
    // hang on a key.
    if (!run.host.stdinIsTerminal() || !run.host.stdoutIsTerminal()) return;
    run.display.report("\r\nHit any key to return to system");
    run.host.waitForKey();
    run.display.report("\r\n");
}

}  // namespace

int runQuenlo(std::string_view commandLine, Host& host) {
    Run run(host);
    run.display.start();
    enum class Stage { Driver, Reporter, Ending };
    Stage stage = Stage::Driver;
    int status = kExitNormal;
    // The one trap of the run: every failure of every stage arrives here.
    for (;;) {
        ErrorCode code = 0;
        Where where{};
        try {
            switch (stage) {
                case Stage::Driver:
                    status = driverSequence(run, commandLine);
                    break;
                case Stage::Reporter:
                    ErrorReporter(run.console, run.boxTitle, run.trap.currentCode());
                    break;
                case Stage::Ending:
                    endRun(run.trap, run.files);
                    pauseAfterReport(run);
                    run.display.finish();
                    return status;
            }
            // Reached when the driver or the reporter finishes without throwing; the reporter is
            // entered only from the failure path below.
            stage = Stage::Ending;
            continue;
        } catch (const QuenloError& failure) {
            code = failure.code();
            where = failure.where();
        } catch (const std::bad_alloc&) {
            // bad_alloc carries neither code nor place, so the code is set here and the place is
            // this handler, not the allocation that failed.
            code = 14;
            where = Where::current();
        }
        if (run.trap.take(code, where)) {
            status = exitStatusOf(code);
            stage = Stage::Reporter;
        } else {
            run.display.report(fallbackReport(code, where));
            // The newest failure sets the status: a driver failure of 53 followed by an untaken 14
            // while the box is drawn ends with 14. After an untaken failure in the ending stage,
            // that stage runs again from its start.
            status = exitStatusOf(code);
            run.trap.continueEnding();
            stage = Stage::Ending;
        }
    }
}

}  // namespace quenlo
