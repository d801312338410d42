// SPDX-License-Identifier: MIT
// The command line as the systems hand it to a program, turned into the one raw argument text
// the run takes. Both are pure, and tested on every system.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlo {

// Whose ways the command line follows: on Windows `/?` asks for help too, and the help text
// names Windows' forms.
enum class CommandLineStyle { Posix, Windows };

// POSIX hands a program its words: the words after the program's name (argv[1] on), joined
// with single blanks.
std::string joinedWords(int argc, const char* const* argv);

// Windows hands a program one text, its name first, and leaves the words to the program. These
// are the words as the C runtime splits them, the program's name first:
// - The program's name: when it begins with a double quote, what lies between that quote and
//   the next one, and the next word begins right after it ("C:\x\quenlo.exe"q.cfg names
//   q.cfg); otherwise everything up to the first blank or tab.
// - Blanks and tabs between words belong to no word.
// - A double quote begins or ends a quoted part, in which blanks and tabs belong to the word;
//   two double quotes inside a quoted part stand for one double quote in the word, and the
//   part goes on. A command line that ends inside a quoted part ends its last word there.
// - Back-slashes stand for themselves, but before a double quote: 2n of them and a double
//   quote are n back-slashes and the quote's meaning, 2n + 1 of them are n back-slashes and a
//   double quote in the word.
std::vector<std::u16string> windowsWords(std::u16string_view commandLine);

// The raw argument text of a Windows command line: the words after the program's name joined
// with single blanks, as on POSIX.
std::u16string windowsArgumentText(std::u16string_view commandLine);

// The argument text of a Windows command line, as the run takes it and as the system gave it.
// The run works on code page 437 text, in which a character the code page lacks is shown as
// the screen can show it (utf16ToCodePage437); the configuration file it names is opened by
// the system's own text, so that any name the user can type opens.
class CommandLineName {
  public:
    CommandLineName() = default;
    // `arguments`: the raw argument text of the command line (windowsArgumentText).
    explicit CommandLineName(std::u16string arguments);

    // The raw argument text for the run, in code page 437: one byte for each character.
    const std::string& text() const { return text_; }
    // The system's text of `name` when the argument text ends in it, as the name the run
    // takes from it does (after its leading blanks, or after `--` and the blanks after that);
    // nothing for an empty name and for one the text does not end in.
    std::optional<std::u16string> original(std::string_view name) const;

  private:
    std::u16string arguments_;
    std::string text_;
};

}  // namespace quenlo
