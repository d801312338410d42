// SPDX-License-Identifier: MIT
// The command line and the configuration file.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "files/file_table.h"

namespace quenlo {

// How many lines of the configuration file are read; the rest of the file is not.
inline constexpr int kConfigurationLines = 7;

// The seven configuration lines in file order, exactly as read.
struct Configuration {
    std::array<std::string, kConfigurationLines> lines;
    const std::string& line(int number) const { return lines[number - 1]; }  // 1 to 7
};

// The configuration file's name as typed: the raw command line text with its leading blanks
// skipped, everything else (inner and trailing blanks, tabs, small letters) unchanged.
//
// The name is looked up as typed: each component exactly, then the first name in byte order
// that differs only by case. That is the name exactly as typed first, then in capitals, then
// by case: a name in capitals comes before every other spelling in byte order.
std::string typedArgument(std::string_view commandLine);

// Reads the first seven lines of the file the argument names (as typed) under file number 1,
// then closes every file. A file that ends before its seventh line raises 62, with how many
// lines it has as the reason.
Configuration readConfiguration(FileTable& files, std::string_view typed);

}  // namespace quenlo
