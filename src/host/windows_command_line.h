// The command line as Windows hands it to a program: one text, the program's name first.
#pragma once

#include <string>
#include <string_view>

namespace quenlo {

// What follows the program's name and the blanks and tabs after it. The name ends at the
// first blank or tab outside double quotes; a double quote only switches quoting on and off
// (the rule of the C runtime for the program's name, which may hold blanks when quoted).
// After it, double quotes are dropped and everything else, inner blanks included, is kept as
// it stands: cmd's name completion and other programs quote a name that holds blanks, and a
// double quote can be no part of a Windows file name.
std::u16string argumentsAfterProgramName(std::u16string_view commandLine);

}  // namespace quenlo
