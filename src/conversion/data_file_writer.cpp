// SPDX-License-Identifier: MIT
#include "conversion/data_file_writer.h"

#include "base/text_ops.h"

namespace quenlo {

std::string dataFileName(long long n) {
    return std::to_string(n) + ".dat";
}

std::string pageName(long long n) {
    return std::to_string(n) + ".htm";
}

std::string diskPathUrl(std::string_view diskPath) {
    std::string url = "file:///";
    // The prefix takes 8 bytes, so a path over 32,759 bytes raises 5.
    appendText(url, diskPath);
    return url;
}

void writeDataFile(FileTable& files, int fileNumber, std::string_view fileName,
                   const DirListRecord& record, std::string_view page,
                   const Configuration& configuration) {
    // Built before the open, so a path too long fails before the data file is created or replaced.
    const std::string url = diskPathUrl(record.diskPath);
    files.open(fileNumber, fileName, FileMode::Output);
    const std::string_view lines[] = {
        record.directoryPath,
        record.description,
        configuration.line(2),
        configuration.line(3),
        page,
        url,
        configuration.line(5),
        configuration.line(6),
        configuration.line(7),
    };
    for (std::string_view line : lines) files.writeLine(fileNumber, line);
    files.close(fileNumber);
}

}  // namespace quenlo
