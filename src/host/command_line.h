// SPDX-License-Identifier: MIT
// The command line as the systems hand it to a program, turned into the one raw argument text
// the run takes. Both are pure, and tested on every system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quenlo {

// Whose ways the command line follows: on Windows `/?` asks for help too, and the help text
// names Windows' forms.
enum class CommandLineStyle { Posix, Windows };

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

// The argument text of a Windows command line, as the run takes it and as the system gave it.
// The run works on code page 437 text, in which a character the code page lacks is shown as
// the screen can show it (utf16ToCodePage437); the configuration file it names is opened by
// the system's own text, so that any name the user can type opens.
class CommandLineName {
  public:
    CommandLineName() = default;
    // `arguments`: the command line after the program's name (argumentsAfterProgramName).
    explicit CommandLineName(std::u16string arguments);

    // The raw argument text for the run, in code page 437: one byte for each character.
    const std::string& text() const { return text_; }
    // The system's text of `name` when it is the name the run takes from the command line
    // (the text without its leading blanks); nothing for any other name.
    std::optional<std::u16string> original(std::string_view name) const;

  private:
    std::u16string arguments_;
    std::string text_;
};

}  // namespace quenlo
