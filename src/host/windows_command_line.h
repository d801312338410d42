// The command line as Windows hands it to a program: one text, the program's name first.
#pragma once

#include <string_view>

namespace quenlo {

// What follows the program's name and the blanks and tabs after it. The name ends at the
// first blank or tab outside double quotes; a double quote only switches quoting on and off
// (the rule of the C runtime for the program's name, which may hold blanks when quoted).
// Everything after it is left as it stands, quotes and inner blanks included.
std::u16string_view argumentsAfterProgramName(std::u16string_view commandLine);

}  // namespace quenlo
