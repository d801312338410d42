// SPDX-License-Identifier: MIT
// What the command line asks for, and the texts the program prints about itself: the help,
// the version, and the lines of a usage error on standard error. Each follows the ways of its
// system (CommandLineStyle): on Windows `/?` is help too, and the texts name Windows' forms.
#pragma once

#include <string>
#include <string_view>

#include "host/command_line.h"

namespace quenlo {

enum class Request {
    Convert,        // a conversion with the configuration file `CommandLine::name`
    Usage,          // no configuration file named: the usage box
    UnknownOption,  // an argument that looks like an option and is none: the usage box
    Help,
    Version,
};

struct CommandLine {
    Request request = Request::Convert;
    // Convert: the configuration file's name as typed. UnknownOption: the argument text that
    // is no option, whole, as the name a file of it would have.
    std::string name;
};

// The raw argument text read as a command line. The whole text `-h` or `--help` asks for the
// help (and `/?` in the Windows style), `-V` or `--version` for the version. A text that
// begins with the word `--` ends the options: the rest names the file. Any other text that
// begins with `-` is an unknown option. Everything else names the configuration file as typed
// (leading blanks skipped); nothing left to name is the usage case. A file of an option's
// name is reached as ./-x or -- -x.
CommandLine readCommandLine(std::string_view argumentText, CommandLineStyle style);

// The answer to --help: usage, options, environment, exit statuses in brief and where to read
// more; plain ASCII lines of at most 80 columns.
std::string helpText(CommandLineStyle style);

// The answer to --version: name and version, the copyright and the licence.
std::string versionText();

// The lines of a usage case on standard error, each ended by a line feed: the synopsis, and
// for an unknown option, that option (shown as failure lines show names) with the two ways to
// name a file of that name.
std::string usageLine();
std::string unknownOptionLine(std::string_view argument, CommandLineStyle style);

}  // namespace quenlo
