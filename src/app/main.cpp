// Quenlo: turns PCBoard's DIR.LST into the numbered data files of the page generator.
#include <string>

#include "app/command_line.h"
#include "app/run.h"
#include "host/posix_file_system.h"
#include "host/posix_process.h"
#include "host/posix_terminal.h"
#include "host/standard_output.h"

namespace {

// The status when the help or version text could not be written in full.
constexpr int kExitOutputFailed = 1;

}  // namespace

int main(int argc, char** argv) {
    // Before any file is opened: closed standard descriptors on /dev/null, SIGPIPE and
    // SIGXFSZ ignored.
    quenlo::preparePosixProcess();
    // The raw argument text: the words after the program's name joined with single blanks.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    // Help and version are answered before anything else: no screen, no file touched.
    if (const auto text = quenlo::informationText(commandLine)) {
        return quenlo::writeStandardOutput(*text) ? quenlo::kExitNormal : kExitOutputFailed;
    }
    quenlo::PosixFileSystem files;
    quenlo::PosixTerminal terminal;
    return quenlo::runQuenlo(commandLine, files, terminal);
}
