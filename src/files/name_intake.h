// The first step of every opening: a file name as the program's users write it (drive
// letter, back-slashes or slashes) checked and turned into the components of a host path.
#pragma once

#include <string_view>

#include "base/error.h"
#include "host/file_system.h"

namespace quenlo {

// Raises 52 for an empty name and 64 for a name that breaks the name rules: a control
// character, one of the characters " + , : ; < = > [ ] |, a wild card * or ?, or a ".."
// that would climb above the root; 68 for a drive that is not a letter. A leading "X:" is
// kept as the path's drive, for the host to map or to take as its one file tree. The
// failures name `name` as given.
HostPath intakeName(std::string_view name, Where where = Where::current());

}  // namespace quenlo
