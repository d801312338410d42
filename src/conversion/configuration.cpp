#include "conversion/configuration.h"

namespace quenlo {

std::string argumentText(std::string_view commandLine) {
    const auto first = commandLine.find_first_not_of(' ');
    std::string text(first == std::string_view::npos ? std::string_view{}
                                                     : commandLine.substr(first));
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

Configuration readConfiguration(FileTable& files, std::string_view name) {
    constexpr int kConfigFile = 1;
    files.open(kConfigFile, name, FileMode::Input);
    Configuration configuration;
    for (std::string& line : configuration.lines) line = files.readLine(kConfigFile);
    files.closeAll();
    return configuration;
}

}  // namespace quenlo
