// SPDX-License-Identifier: MIT
// Quenlo: turns PCBoard's DIR.LST into the numbered data files of the page generator.
#include "app/run.h"
#include "host/native_host.h"

int main(int argc, char** argv) {
    // The process prepared before any file is opened, and the raw argument text.
    quenlo::NativeHost host(argc, argv);
    return quenlo::runQuenlo(host.argumentText(), host.files(), host.terminal(),
                             host.commandLineStyle());
}
