#include "conversion/configuration.h"

namespace quenlo {

std::string typedArgument(std::string_view commandLine) {
    const auto first = commandLine.find_first_not_of(' ');
    return std::string(first == std::string_view::npos ? std::string_view{}
                                                       : commandLine.substr(first));
}

Configuration readConfiguration(FileTable& files, std::string_view typed) {
    constexpr int kConfigFile = 1;
    files.open(kConfigFile, typed, FileMode::Input);
    Configuration configuration;
    for (std::string& line : configuration.lines) line = files.readLine(kConfigFile);
    files.closeAll();
    return configuration;
}

}  // namespace quenlo
