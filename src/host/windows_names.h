// SPDX-License-Identifier: MIT
// The rules of Windows names that need no call of Windows: how a name after intake is written
// for the system, and what the system would not tell (or not tell alike on Windows and under
// Wine). Pure, so that they are tested on every system; the Windows host applies them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/file_system.h"

namespace quenlo {

// The longest name part NTFS, FAT and exFAT take, in UTF-16 units.
inline constexpr std::size_t kLongestWindowsComponent = 255;

// The name as Windows reads it: the drive and its colon, a back-slash for the root, the
// components joined with back-slashes and one at the end for a name that ended in a
// separator, each byte taken as code page 437; "." for a name without any of these. A network
// or long name is the name as given, for the system to resolve.
std::u16string windowsPath(const HostPath& path);

// The last part of a full or relative name is one of the names by which Windows reaches a
// device rather than a file: CON, PRN, AUX, COM1 to COM9 and LPT1 to LPT9 (also with the
// superscript digits), CONIN$ and CONOUT$, in any case, with an extension or blanks after
// them or not. NUL is not one of them: it reads as an empty file.
bool namesDevice(std::u16string_view name);

// A long name (\\?\...) that names a file on a drive (\\?\C:\...) or a share
// (\\?\UNC\server\share\...); any other reaches the devices of the system.
bool isLongNameOfADriveOrShare(std::u16string_view name);

// The number of directories between a full name and its root: 2 for C:\a\b, 0 for C:\ and
// 1 for a share's \\server\share\a.
std::size_t depthBelowRoot(std::u16string_view full);

// A component is longer than the file systems take.
bool hasOverlongComponent(const HostPath& path);

// The leading ".." components of a relative name (the only ones left after name intake); 0
// for a name from the root.
std::size_t climbsAboveStart(const HostPath& path);

}  // namespace quenlo
