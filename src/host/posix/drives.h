// SPDX-License-Identifier: MIT
// Drive letters on a POSIX host: a name's drive letter names the one file tree of the host,
// unless the environment maps it onto a directory (QUENLO_DRIVE_C=/some/dir for drive C:,
// the variable's letter in either case).
#pragma once

#include <functional>
#include <string>

namespace quenlo {

// The directory a drive letter ('A' to 'Z') is mapped onto, or empty when it is not mapped.
using DriveMap = std::function<std::string(char drive)>;

// The environment variable that maps drive `letter` onto a directory: QUENLO_DRIVE_C for C.
std::string driveVariable(char letter);

// The directory the environment maps `drive` ('A' to 'Z') onto, or empty.
std::string environmentDrive(char drive);

}  // namespace quenlo
