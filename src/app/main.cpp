// Quenlo: turns PCBoard's DIR.LST into the numbered data files of the page generator.
#include "app/command_line.h"
#include "app/run.h"
#include "host/native_host.h"
#include "host/standard_output.h"

namespace {

// The status when the help or version text could not be written in full.
constexpr int kExitOutputFailed = 1;

}  // namespace

int main(int argc, char** argv) {
    // The process prepared before any file is opened, and the raw argument text.
    quenlo::NativeHost host(argc, argv);
    const std::string& commandLine = host.argumentText();
    // Help and version are answered before anything else: no screen, no file touched.
    if (const auto text = quenlo::informationText(commandLine)) {
        return quenlo::writeStandardOutput(*text) ? quenlo::kExitNormal : kExitOutputFailed;
    }
    return quenlo::runQuenlo(commandLine, host.files(), host.terminal());
}
