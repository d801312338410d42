// The two questions the command line can ask instead of naming a configuration file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/command_line.h"

namespace quenlo {

// The text to print for the whole raw argument text `-h` or `--help` (the usage) and `-V` or
// `--version` (the version line), each ending with a line end; in the Windows style `/?` is
// help too, and the usage names Windows' forms. Any other argument text names the
// configuration file and gives nothing: a file called --help is reached as ./--help.
std::optional<std::string> informationText(std::string_view argumentText, CommandLineStyle style);

}  // namespace quenlo
