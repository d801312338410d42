#include "app/command_line.h"

#include "app/version.h"

namespace quenlo {

namespace {

// A part of the usage text that differs on Windows: /? as help, .\ for the current
// directory, and no manual page but the README that comes with quenlo.exe.
struct Words {
    std::string_view posix;
    std::string_view windows;
};

constexpr Words kSynopsis = {"       quenlo -h | --help | -V | --version\n",
                             "       quenlo /? | -h | --help | -V | --version\n"};

constexpr std::string_view kDescription =
    "\n"
    "Converts a PCBoard DIR.LST into numbered TOVARIN data files for the page\n"
    "generator. Line 1 of CONFIGFILE names the DIR.LST; 1.dat, 2.dat, ... (one for\n"
    "each directory listed) are written into the current directory, replacing files\n"
    "of those names. An 80x25 text screen shows the work; when standard output is\n"
    "not a terminal, the final screen is printed as text at the end.\n"
    "\n"
    "Options (only as the whole argument):\n";

constexpr Words kHelpOption = {"  -h, --help     print this help and exit\n",
                               "  /?, -h, --help print this help and exit\n"};

constexpr std::string_view kVersionOption = "  -V, --version  print the version and exit\n";

constexpr Words kSuchAName = {"A configuration file with such a name is reached as ./--help.\n",
                              "A configuration file with such a name is reached as .\\--help.\n"};

constexpr std::string_view kExitStatus =
    "\n"
    "Exit status: 0 when the whole list was converted, 2 when no CONFIGFILE was\n"
    "given, otherwise the error code shown on the screen (53 file not found,\n"
    "61 disk full, ...); 128 + the signal number when interrupted.\n";

constexpr Words kMore = {"See quenlo(1).\n", "See README.txt, which comes with quenlo.exe.\n"};

std::string usage(CommandLineStyle style) {
    const auto in = [style](const Words& words) {
        return std::string(style == CommandLineStyle::Windows ? words.windows : words.posix);
    };
    std::string text = "Usage: quenlo CONFIGFILE\n";
    text += in(kSynopsis);
    text += kDescription;
    text += in(kHelpOption);
    text += kVersionOption;
    text += in(kSuchAName);
    text += kExitStatus;
    text += in(kMore);
    return text;
}

}  // namespace

std::optional<std::string> informationText(std::string_view argumentText, CommandLineStyle style) {
    const bool windowsHelp = style == CommandLineStyle::Windows && argumentText == "/?";
    if (argumentText == "-h" || argumentText == "--help" || windowsHelp) return usage(style);
    if (argumentText == "-V" || argumentText == "--version") {
        std::string line = "quenlo ";
        line += kVersion;
        line += '\n';
        return line;
    }
    return std::nullopt;
}

}  // namespace quenlo
