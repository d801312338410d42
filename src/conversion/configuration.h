// The command line and the configuration file.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "files/file_table.h"

namespace quenlo {

// The seven configuration lines in file order, exactly as read.
struct Configuration {
    std::array<std::string, 7> lines;
    const std::string& line(int number) const { return lines[number - 1]; }  // 1 to 7
};

// The configuration file's name as typed: the raw command line text with its leading blanks
// skipped, everything else (inner and trailing blanks, tabs) unchanged.
std::string typedArgument(std::string_view commandLine);
// The argument text: the name as typed with a to z in capitals.
std::string argumentText(std::string_view commandLine);

// Reads the first seven lines of the file the argument names (`typed`, the name as typed:
// that spelling is tried first) under file number 1, then closes every file.
Configuration readConfiguration(FileTable& files, std::string_view typed);

}  // namespace quenlo
