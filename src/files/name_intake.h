// SPDX-License-Identifier: MIT
// The first step of every opening: a file name as the program's users write it (drive
// letter, back-slashes or slashes) checked and turned into the components of a host path.
#pragma once

#include <string_view>

#include "base/error.h"
#include "host/file_system.h"

namespace quenlo {

// The form of a name by its first characters: \\?\ exactly is a long name; two separators
// (back-slashes or slashes) and then "." or "?" alone, the device namespace; any other two
// separators, a network name.
NameForm nameForm(std::string_view name);

// Raises 52 for an empty name and 64 for a name that breaks the name rules: a control
// character, one of the characters " + , : ; < = > [ ] |, a wild card * or ?, or a ".."
// that would climb above the root; 68 for a drive that is not a letter. A leading "X:" is
// kept as the path's drive, for the host to map or to take as its one file tree. The
// failures name `name` as given, quoted, and say which rule it breaks. The path keeps the
// name's form and the name as given; a long name is checked by nothing but the host that
// takes it.
HostPath intakeName(std::string_view name, Where where = Where::current());

// `reason`, and for a name that begins with a byte order mark (the first line of a
// configuration file an editor saved with one, as Windows Notepad does) what is wrong and how
// to mend it, after a "; " when there is a reason before it.
std::string withByteOrderMarkNote(std::string reason, std::string_view name);

}  // namespace quenlo
