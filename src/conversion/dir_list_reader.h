// Reads DIR.LST: fixed 96-byte records, each field fetched by its absolute byte position.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "errors/file_ops.h"
#include "screen/text_console.h"

namespace quenlo {

// The three trimmed fields of one record.
struct DirListRecord {
    std::string directoryPath;  // bytes 1 to 30
    std::string diskPath;       // bytes 31 to 60
    std::string description;    // bytes 61 to 95; byte 96 is never read
};

inline constexpr int kRecordSize = 96;

class DirListReader {
  public:
    DirListReader(FileTable& files, int fileNumber) : files_(files), number_(fileNumber) {}

    // Opens the list for reading; positions go to the first record.
    void open(std::string_view path);
    // True once a read came up short: the file ended inside or before the field.
    bool atEnd();
    std::string readDirectoryPath();
    std::string readDiskPath();
    std::string readDescription();

  private:
    std::string readField(std::int64_t position, int width);

    FileTable& files_;
    int number_;
    std::int64_t p1_ = 1;
    std::int64_t p2_ = 31;
    std::int64_t p3_ = 61;
    std::string field_;
};

// What a record's directory path says about the walk.
enum class ListRule { Continue, EndOfList };

// The end-of-list rule: a path beginning with byte 0 ends the list; an all-blank path rings
// the console's bell and raises 5.
ListRule applyEndOfListRule(std::string_view directoryPath, TextConsole& console);

}  // namespace quenlo
