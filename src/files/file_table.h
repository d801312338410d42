// SPDX-License-Identifier: MIT
// The file operations of the program, under file numbers 1 to 255. Each failure raises the
// code files/failure_codes.h gives it. Output to a text file goes through one 512-byte block
// per file.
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
    Output,  // a text file written line by line over the old content, cut to its new length
    Random,  // blocks read at byte positions; opened for reading only, never written
};

inline constexpr std::size_t kBlockSize = 512;

// Byte 26, the old end-of-file mark: the data of a text file ends before it.
inline constexpr char kEndOfFileMark = 26;

class FileTable {
  public:
    explicit FileTable(FileSystem& fileSystem);
    ~FileTable();  // releases handles still open without storing: endRun closes files first
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;

    // Every failure of an open file names it as it was given here, quoted, and carries the
    // host's reason, when the host gave one.
    void open(int number, std::string_view name, FileMode mode, Where where = Where::current());
    // A line by the configuration line rules; 62 when not one byte is left. The first CR or
    // LF byte of the file decides its line ends: after a CR first, CR or CR LF ends a line
    // and a lone LF is text; after a LF first, each LF ends a line and one CR at the end of
    // a line's text is dropped.
    std::string readLine(int number, Where where = Where::current());
    // Fills all of `text` from byte `position` (counted from 1); bytes past the end are 0.
    // Returns how many of them came from the file. A host failure counts only when the bytes
    // asked for are not all there: bytes read ahead are never needed before they are asked.
    std::size_t readBlock(int number, std::int64_t position, std::string& text,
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
    // Locks the current directory for the rest of the run: 70 when another run holds it.
    // Where the host cannot lock it, the run goes on without the lock.
    void lockWorkingDirectory(Where where = Where::current());

  private:
    // What an open file keeps in each mode, and what every open file has beside it.
    struct InputState;
    struct OutputState;
    struct RandomState;
    struct OpenFile;
    OpenFile& file(int number, Where where);
    // The checks of the number before an opening, then the file adopted or the failure raised.
    void checkNumber(int number, std::string_view name, Where where);
    void adopt(int number, std::string_view name, FileMode mode, const HostPath& path,
               const OpenResult& opened, Where where);
    // The next byte of an input file, or -1.
    int fillInput(OpenFile& f, InputState& input, Where where);
    // Stores the block of an output file over the old content. A refused write raises and
    // loses that block, the file cut to the bytes stored before; the file stays open. A full
    // medium closes the file at once, cut to what it took, and raises 61.
    void storeBlock(int number, OpenFile& f, OutputState& output, Where where);
    // At best, cuts an output file that was longer to the bytes stored so far.
    void dropOldTail(OpenFile& f, OutputState& output);
    // At best, empties the output file `path` names after its close failed.
    void emptyAfterFailedClose(const HostPath& path);
    // Cuts an output file that was longer to the bytes stored, once its last block is.
    void cutToNewLength(OpenFile& f, OutputState& output, Where where);
    // One of the open files is the file `id` stands for.
    bool isOpen(const FileId& id);
    // Closes the file's handle and frees its number; returns the host's answer to the close.
    HostStatus closeAndRelease(int number);

    FileSystem& fileSystem_;
    std::array<std::unique_ptr<OpenFile>, 256> files_;
};

}  // namespace quenlo
