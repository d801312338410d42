// Quenlo: turns PCBoard's DIR.LST into the numbered data files of the page generator.
#include <string>

#include "app/driver.h"
#include "host/posix_host.h"

int main(int argc, char** argv) {
    // The raw argument text: the words after the program's name joined with single blanks.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    quenlo::PosixHost host;
    return quenlo::runQuenlo(commandLine, host);
}
