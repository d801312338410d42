#include "app/command_line.h"

#include "app/version.h"

namespace quenlo {

namespace {

constexpr std::string_view kUsage =
    "Usage: quenlo CONFIGFILE\n"
    "       quenlo -h | --help | -V | --version\n"
    "\n"
    "Converts a PCBoard DIR.LST into numbered TOVARIN data files for the page\n"
    "generator. Line 1 of CONFIGFILE names the DIR.LST; 1.dat, 2.dat, ... (one for\n"
    "each directory listed) are written into the current directory, replacing files\n"
    "of those names. An 80x25 text screen shows the work; when standard output is\n"
    "not a terminal, the final screen is printed as text at the end.\n"
    "\n"
    "Options (only as the whole argument):\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version and exit\n"
    "A configuration file with such a name is reached as ./--help.\n"
    "\n"
    "Exit status: 0 when the whole list was converted, 2 when no CONFIGFILE was\n"
    "given, otherwise the error code shown on the screen (53 file not found,\n"
    "61 disk full, ...); 128 + the signal number when interrupted.\n"
    "See quenlo(1).\n";

}  // namespace

std::optional<std::string> informationText(std::string_view argumentText) {
    if (argumentText == "-h" || argumentText == "--help") return std::string(kUsage);
    if (argumentText == "-V" || argumentText == "--version") {
        std::string line = "quenlo ";
        line += kVersion;
        line += '\n';
        return line;
    }
    return std::nullopt;
}

}  // namespace quenlo
