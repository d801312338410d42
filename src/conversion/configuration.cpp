// SPDX-License-Identifier: MIT
#include "conversion/configuration.h"

#include "base/text_ops.h"

namespace quenlo {

std::string typedArgument(std::string_view commandLine) {
    const auto first = commandLine.find_first_not_of(' ');
    return std::string(first == std::string_view::npos ? std::string_view{}
                                                       : commandLine.substr(first));
}

namespace {

// The reason of a configuration that ends after `lines` lines.
std::string endedEarly(int lines) {
    std::string count = lines == 0 ? "no lines" : std::to_string(lines);
    if (lines == 1) count += " line";
    if (lines > 1) count += " lines";
    return "has " + count + ", but " + std::to_string(kConfigurationLines) + " are read";
}

}  // namespace

Configuration readConfiguration(FileTable& files, std::string_view typed) {
    constexpr int kConfigFile = 1;
    files.open(kConfigFile, typed, FileMode::Input);
    Configuration configuration;
    int linesRead = 0;
    for (std::string& line : configuration.lines) {
        // The end of the data where a line is due is the 62 that reading it would raise;
        // raised here, it tells how many lines the file has.
        if (files.atEnd(kConfigFile))
            raiseError(codes::kInputPastEndOfFile, quotedName(typed), endedEarly(linesRead));
        line = files.readLine(kConfigFile);
        ++linesRead;
    }
    files.closeAll();
    return configuration;
}

}  // namespace quenlo
