// The command line as the systems hand it to a program, turned into the one raw argument text
// the run takes. Both are pure, and tested on every system.
#pragma once

#include <string>
#include <string_view>

namespace quenlo {

// POSIX hands a program its words: the words after the program's name (argv[1] on), joined
// with single blanks.
std::string joinedWords(int argc, const char* const* argv);

// Windows hands a program one text, its name first: what follows the program's name and the
// blanks and tabs after it. The name ends at the first blank or tab outside double quotes; a
// double quote only switches quoting on and off (the rule of the C runtime for the program's
// name, which may hold blanks when quoted). After it, double quotes are dropped and
// everything else, inner blanks included, is kept as it stands: cmd's name completion and
// other programs quote a name that holds blanks, and a double quote can be no part of a
// Windows file name.
std::u16string argumentsAfterProgramName(std::u16string_view commandLine);

}  // namespace quenlo
