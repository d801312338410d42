// The file operations of the program, under file numbers 1 to 255, and the code each of
// their failures raises. Output to a text file goes through one 512-byte block per file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "host/file_system.h"

namespace quenlo {

enum class FileMode {
    Input,   // a text file read line by line
    Output,  // a text file written line by line, its old content discarded
    Random,  // blocks read at byte positions; opened for reading only, never written
};

// The operations a failure can come from, for the code it raises.
enum class FileOperation { OpenInput, OpenOutput, OpenRandom, Read, Store, Close };

// The code a host failure raises in an operation.
ErrorCode failureCode(FileOperation operation, HostFailure failure);

inline constexpr std::size_t kBlockSize = 512;

class FileTable {
  public:
    explicit FileTable(FileSystem& fileSystem);
    ~FileTable();  // releases handles still open without storing: endRun closes files first
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;

    void open(int number, std::string_view name, FileMode mode, Where where = Where::current());
    // A line by the configuration line rules; 62 when not one byte is left.
    std::string readLine(int number, Where where = Where::current());
    // Fills all of `text` from byte `position` (counted from 1); bytes past the end are 0.
    void readBlock(int number, std::int64_t position, std::string& text,
                   Where where = Where::current());
    // The end test: the end state of a random file; for an input file, no byte left.
    bool atEnd(int number, Where where = Where::current());
    void writeLine(int number, std::string_view text, Where where = Where::current());
    // Stores what is left of the block and closes; the number is free before any raise.
    void close(int number, Where where = Where::current());
    // Closes every open file in number order; raises at the first failure, after that file
    // is closed, leaving the later ones open.
    void closeAll(Where where = Where::current());
    bool anyOpen() const;

  private:
    struct OpenFile;
    OpenFile& file(int number, Where where);
    int fillInput(OpenFile& f, Where where);  // the next byte of an input file, or -1
    // Stores the block of an output file; the code of a failure, or 0.
    ErrorCode storeBlock(int number, OpenFile& f);
    void release(int number);

    FileSystem& fileSystem_;
    std::array<std::unique_ptr<OpenFile>, 256> files_;
};

}  // namespace quenlo
