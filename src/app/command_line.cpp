// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include <optional>

#include "app/error_trap.h"
#include "app/version.h"
#include "conversion/configuration.h"

namespace quenlo {

namespace {

// A part of the help that differs on Windows: /? as help, .\ for the current directory,
// drive letters that are the system's own, and no manual page but the README that comes with
// quenlo.exe.
struct Words {
    // Text for every style other than Windows, since in() falls back to it.
    std::string_view posix;
    // May be empty: the part then drops out of the Windows text, as the drive variable and TERM
    // lines do.
    std::string_view windows;

    // The view returned points into a string literal, so it stays valid after the call.
    std::string_view in(CommandLineStyle style) const {
        return style == CommandLineStyle::Windows ? windows : posix;
    }
};

// The seven leading blanks put these forms under the first one, which follows "Usage: " in
// helpText().
constexpr Words kHelpSynopsis = {"       quenlo -h | --help | -V | --version\n",
                                 "       quenlo /? | -h | --help | -V | --version\n"};

constexpr std::string_view kHelpDescription =
    "Converts a PCBoard DIR.LST into numbered TOVARIN data files for the page\n"
    "generator. Line 1 of CONFIGFILE names the DIR.LST; 1.dat, 2.dat, ... (one for\n"
    "each directory listed) are written into the current directory, replacing files\n"
    "of those names. An 80x25 text screen shows the work; when standard output is\n"
    "not a terminal, the final screen is printed as text at the end.\n";

// Both forms are padded so that the explanation starts at the same column as in the -V and --
// lines.
constexpr Words kHelpOption = {"  -h, --help     print this help and exit\n",
                               "  /?, -h, --help print this help and exit\n"};

// The last line stops in mid-sentence: helpText() goes on with "file of such a name is reached
// as", so nothing may be put between the two.
constexpr std::string_view kHelpOtherOptions =
    "  -V, --version  print the version and exit\n"
    "  --             end of the options: the rest names CONFIGFILE\n"
    "Any other argument beginning with '-' is an unknown option: a configuration\n";

// The environment: drive letters are mapped, and TERM read, on POSIX only.
constexpr Words kHelpDriveVariable = {
    "  QUENLO_DRIVE_C=DIR  maps drive C: (any letter) of the names onto the directory\n"
    "                      DIR; without it C:\\PCB\\DIR.LST is /PCB/DIR.LST\n",
    ""};
// The same in both styles, and the one line left under "Environment:" on Windows, where the parts
// around it are empty.
constexpr std::string_view kHelpNoColor =
    "  NO_COLOR            set and not empty: the screen is drawn without colours\n";
constexpr Words kHelpTerm = {
    "  TERM                unset or dumb: the final screen is printed as text\n", ""};

// The exit statuses. A drive is a name of the host's own on Windows only, where one that does
// not exist is 68 too; an interrupt is a signal on POSIX, a console event on Windows.
constexpr std::string_view kHelpExitStatus =
    "Exit status:\n"
    "  0       the whole list was converted\n"
    "  2       no CONFIGFILE, or an unknown option: the usage box\n"
    "  1-255   a failure: the code in the error box, also when a plain report\n"
    "          follows it; among them 5 a blank directory path, 52 an empty name,\n"
    "          53 file not found, 55 a data file that is the open DIR.LST, 57 device\n"
    "          I/O error, 61 disk full, 62 a file that ends early, 63 a DIR.LST that\n"
    "          cannot be positioned, 64 bad file name, 67 too many files,\n";
// Continues the list of failure codes that kHelpExitStatus leaves open with a comma, so it must
// come directly after it.
constexpr Words kHelpDriveStatus = {
    "          68 a drive that is no letter (1:), 70 permission denied (another\n"
    "          run in the directory), 71 disk not ready, 72 disk-media error,\n"
    "          75 path/file access error, 76 path not found\n",
    "          68 a drive that does not exist or is no letter (1:), 70 permission\n"
    "          denied (another run in the directory), 71 disk not ready, 72\n"
    "          disk-media error, 75 path/file access error, 76 path not found\n"};
constexpr std::string_view kHelpOutputStatus =
    "  61, 57  standard output could not be written (61 a full device, 57 any\n"
    "          other failure), in a run without a failure of its own\n";
constexpr Words kHelpInterruptStatus = {
    "  128+N   interrupted by signal N; this status comes first\n",
    "  130     interrupted by Ctrl-C or Ctrl-Break (129 the console was closed,\n"
    "          143 a logoff or shutdown); this status comes first\n"};

constexpr Words kHelpMore = {"The whole manual: man quenlo.\n",
                             "The whole manual: README.txt, which comes with quenlo.exe.\n"};

// Put before a name that begins with '-', it makes the argument begin with '.', so
// readCommandLine() takes it as a file name.
constexpr Words kCurrentDirectory = {"./", ".\\"};

constexpr std::string_view kLicence =
    "License MIT: <https://opensource.org/license/mit>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

constexpr std::string_view kEndOfOptions = "--";

// Compares the whole text: "-h x" is not help and ends up as an unknown option. In the POSIX style
// "/?" is an ordinary file name.
bool isHelp(std::string_view text, CommandLineStyle style) {
    return text == "-h" || text == "--help" || (style == CommandLineStyle::Windows && text == "/?");
}

bool isVersion(std::string_view text) {
    return text == "-V" || text == "--version";
}

// What follows the word `--` that the text begins with; nothing when it begins otherwise.
std::optional<std::string_view> afterEndOfOptions(std::string_view text) {
    if (!text.starts_with(kEndOfOptions)) return std::nullopt;
    const std::string_view rest = text.substr(kEndOfOptions.size());
    // The word must end here, at a blank or at the end of the text: "--x" gives nothing and is
    // later an unknown option, while "--" alone gives an empty rest, which becomes the usage case.
    if (!rest.empty() && rest.front() != ' ') return std::nullopt;
    // Still a view into the caller's text, with the blank after the word kept: "-- -x" gives "
    // -x".
    return rest;
}

// A conversion of the file `text` names as typed, or the usage case when it names none.
CommandLine nameOrUsage(std::string_view text) {
    std::string name = typedArgument(text);
    if (name.empty()) return {Request::Usage, {}};
    return {Request::Convert, std::move(name)};
}

}  // namespace

// The order of the tests matters. "--help" and "--" also begin with '-', so the test for an
// unknown option has to come after theirs. The rest after "--" goes straight to nameOrUsage() and
// is not tested for options again, which is how "-- --help" names a file.
CommandLine readCommandLine(std::string_view argumentText, CommandLineStyle style) {
    if (isHelp(argumentText, style)) return {Request::Help, {}};
    if (isVersion(argumentText)) return {Request::Version, {}};
    if (const auto rest = afterEndOfOptions(argumentText)) return nameOrUsage(*rest);
    // The text is kept whole, with whatever follows the option, because unknownOptionLine() offers
    // it as a file name.
    if (argumentText.starts_with('-')) return {Request::UnknownOption, std::string(argumentText)};
    // An empty argument text matches none of the tests above and becomes the usage case here.
    return nameOrUsage(argumentText);
}

std::string helpText(CommandLineStyle style) {
    const std::string usage = "Usage: quenlo CONFIGFILE\n" + std::string(kHelpSynopsis.in(style));
    const std::string options =
        "Options (only as the whole argument):\n" + std::string(kHelpOption.in(style)) +
        std::string(kHelpOtherOptions) + "file of such a name is reached as " +
        std::string(kCurrentDirectory.in(style)) + "--help or -- --help.\n";
    const std::string environment = "Environment:\n" + std::string(kHelpDriveVariable.in(style)) +
                                    std::string(kHelpNoColor) + std::string(kHelpTerm.in(style));
    const std::string exitStatus =
        std::string(kHelpExitStatus) + std::string(kHelpDriveStatus.in(style)) +
        std::string(kHelpOutputStatus) + std::string(kHelpInterruptStatus.in(style));
    std::string text;
    // The views refer to the strings built above, which live until the function returns. Each part
    // already ends its last line, so the line feed added in the loop leaves a blank line between
    // sections.
    for (const std::string_view part :
         {std::string_view(usage), kHelpDescription, std::string_view(options),
          std::string_view(environment), std::string_view(exitStatus)}) {
        text += part;
        text += '\n';
    }
    // Added outside the loop, so that no blank line follows the last line of the help.
    text += kHelpMore.in(style);
    return text;
}

std::string versionText() {
    std::string text = "quenlo ";
    text += kVersion;
    text += '\n';
    text += kCopyright;
    text += '\n';
    text += kLicence;
    return text;
}

std::string usageLine() {
    return "quenlo: usage: quenlo CONFIGFILE\n";
}

// For "-x" in the POSIX style the line reads: quenlo: unknown option '-x' (a file of that name:
// quenlo ./-x or quenlo -- -x). The argument passes through shownText() once, and that result
// stands in all three places.
std::string unknownOptionLine(std::string_view argument, CommandLineStyle style) {
    const std::string shown = shownText(argument);
    return "quenlo: unknown option '" + shown + "' (a file of that name: quenlo " +
           std::string(kCurrentDirectory.in(style)) + shown + " or quenlo -- " + shown + ")\n";
}

}  // namespace quenlo
