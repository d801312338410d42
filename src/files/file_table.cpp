// SPDX-License-Identifier: MIT
#include "files/file_table.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <variant>
#include <vector>

#include "base/text_ops.h"
#include "files/failure_codes.h"
#include "files/name_intake.h"

namespace quenlo {

namespace {
constexpr std::int64_t kMaxOffset = 2147483647;
constexpr std::size_t kInputChunk = 4096;
constexpr std::size_t kRandomWindow = 65536;
}  // namespace

// How the lines of an input file end, decided by its first CR or LF byte.
enum class LineEnds { Undecided, CarriageReturn, LineFeed };

// An input file: bytes read ahead, the read position in them, and whether the host has no
// more. The position never passes byte 26, so every read after it meets it again.
struct FileTable::InputState {
    std::vector<char> readAhead;
    std::size_t position = 0;
    bool hostDone = false;
    LineEnds lineEnds = LineEnds::Undecided;
    int linesRead = 0;
};

// An output file: the block, the bytes stored from it so far, the length the file had when
// it was opened, and its name, to empty it by after a failed close. The new bytes go over the
// old ones from the start, and the file is cut to its new length once the last block is
// stored, so that it is never shorter than its new content at any moment: a kill leaves the
// old content, or the new with at most an old tail. A failed store cuts it to the bytes
// stored before: an earlier run's content never stays behind a reported failure.
struct FileTable::OutputState {
    std::string block;
    std::uint64_t stored = 0;
    std::uint64_t oldLength = 0;
    HostPath path;
};

// A random file: the end state and a window of the file read ahead.
struct FileTable::RandomState {
    bool endState = false;
    std::vector<char> window;
    std::int64_t windowStart = -1;
    bool windowReachesEnd = false;
};

struct FileTable::OpenFile {
    using ModeState = std::variant<InputState, OutputState, RandomState>;

    FileHandle handle;
    std::string subject;  // the name as given, quoted, for the failures of this file
    // Taken when first asked for: most files are never compared, and the look is a system call.
    FileId id;
    bool idKnown = false;
    ModeState state;

    // The state of a file just opened in `mode` under `path`; an output file's old length is
    // cut to its new one when it is closed.
    static ModeState initialState(FileMode mode, std::uint64_t length, const HostPath& path) {
        switch (mode) {
            case FileMode::Output: {
                OutputState output;
                output.block.reserve(kBlockSize);
                output.oldLength = length;
                output.path = path;
                return output;
            }
            case FileMode::Random:
                return RandomState{};
            case FileMode::Input:
                break;
        }
        return InputState{};
    }

    // The state of the mode `State` stands for; 54 when the file is open in another mode.
    template <class State>
    State& stateIn(Where where) {
        if (State* modeState = std::get_if<State>(&state)) return *modeState;
        raiseError(codes::kBadFileMode, subject, {}, where);
    }
};

FileTable::FileTable(FileSystem& fileSystem) : fileSystem_(fileSystem) {}

FileTable::~FileTable() {
    for (auto& f : files_) {
        if (f) fileSystem_.close(f->handle);
    }
}

bool FileTable::anyOpen() const {
    return std::any_of(files_.begin(), files_.end(), [](const auto& f) { return f != nullptr; });
}

FileTable::OpenFile& FileTable::file(int number, Where where) {
    if (number < 1 || number > 255 || !files_[number])
        raiseError(codes::kBadFileNameOrNumber, where);
    return *files_[number];
}

HostStatus FileTable::closeAndRelease(int number) {
    HostStatus closed = fileSystem_.close(files_[number]->handle);
    files_[number].reset();
    return closed;
}

void FileTable::checkNumber(int number, std::string_view name, Where where) {
    if (number < 1 || number > 255)
        raiseError(codes::kBadFileNameOrNumber, quotedName(name), {}, where);
    if (files_[number]) raiseError(codes::kFileAlreadyOpen, quotedName(name), {}, where);
}

void FileTable::adopt(int number, std::string_view name, FileMode mode, const HostPath& path,
                      const OpenResult& opened, Where where) {
    if (opened.status.failure != HostFailure::None) {
        FileOperation operation = FileOperation::OpenInput;
        if (mode == FileMode::Output) operation = FileOperation::OpenOutput;
        if (mode == FileMode::Random) operation = FileOperation::OpenRandom;
        raiseError(failureCode(operation, opened.status.failure), quotedName(name),
                   withByteOrderMarkNote(opened.status.reason, name), where);
    }
    auto f = std::make_unique<OpenFile>();
    f->handle = opened.handle;
    f->subject = quotedName(name);
    // Every open file is known by its identity, so that a second opening for writing finds it
    // whatever mode it is open in; the identity is taken when that check first needs it,
    // unless the opening told it.
    if (opened.leadsTo) {
        f->id = *opened.leadsTo;
        f->idKnown = true;
    }
    f->state = OpenFile::initialState(mode, opened.length, path);
    files_[number] = std::move(f);
}

bool FileTable::isOpen(const FileId& id) {
    return std::any_of(files_.begin(), files_.end(), [&](const auto& f) {
        if (!f) return false;
        if (!f->idKnown) {
            f->id = fileSystem_.identity(f->handle);
            f->idKnown = true;
        }
        return f->id == id;
    });
}

void FileTable::open(int number, std::string_view name, FileMode mode, Where where) {
    const HostPath path = intakeName(name, where);
    checkNumber(number, name, where);
    if (mode != FileMode::Output) {
        adopt(number, name, mode, path, fileSystem_.openForReading(path), where);
        return;
    }
    const OpenResult opened = fileSystem_.openForWriting(path);
    // A file open already, under any name, is not opened a second time: nothing is written.
    if (opened.leadsTo && isOpen(*opened.leadsTo)) {
        if (opened.status.failure == HostFailure::None) fileSystem_.close(opened.handle);
        raiseError(codes::kFileAlreadyOpen, quotedName(name), {}, where);
    }
    adopt(number, name, mode, path, opened, where);
}

int FileTable::fillInput(OpenFile& f, InputState& input, Where where) {
    if (input.position < input.readAhead.size()) {
        return static_cast<unsigned char>(input.readAhead[input.position]);
    }
    if (input.hostDone) return -1;
    input.readAhead.resize(kInputChunk);
    const IoResult got = fileSystem_.read(f.handle, input.readAhead);
    // Bytes that came before a failure are used: only the byte asked for must be there, and
    // a failure beyond it is met again by the read that needs those bytes.
    if (got.failure != HostFailure::None && got.count == 0) {
        input.readAhead.clear();
        raiseError(failureCode(FileOperation::Read, got.failure), f.subject, got.reason, where);
    }
    input.readAhead.resize(got.count);
    input.position = 0;
    if (got.count == 0) {
        input.hostDone = true;
        return -1;
    }
    return static_cast<unsigned char>(input.readAhead[0]);
}

std::string FileTable::readLine(int number, Where where) {
    OpenFile& f = file(number, where);
    InputState& input = f.stateIn<InputState>(where);
    auto peek = [&] { return fillInput(f, input, where); };
    auto next = [&] {
        const int byte = peek();
        if (byte == kEndOfFileMark) return -1;
        if (byte >= 0) ++input.position;
        return byte;
    };
    if (const int first = peek(); first < 0 || first == kEndOfFileMark) {
        raiseError(codes::kInputPastEndOfFile, f.subject, {}, where);
    }
    ++input.linesRead;
    std::string line;
    // A text is at most 32,767 bytes: a longer line fails as a text that would grow past the
    // limit, naming the file and the line.
    auto add = [&](char byte) {
        if (line.size() == kMaxTextLength) {
            raiseError(codes::kIllegalFunctionCall,
                       f.subject + ": line " + std::to_string(input.linesRead),
                       "longer than 32,767 bytes", where);
        }
        line += byte;
    };
    // With LF line ends: a CR read last, text only when more of the line follows.
    bool carriageReturnHeld = false;
    for (;;) {
        const int byte = next();
        if (byte < 0) break;
        if (input.lineEnds == LineEnds::Undecided && (byte == 13 || byte == 10)) {
            input.lineEnds = byte == 13 ? LineEnds::CarriageReturn : LineEnds::LineFeed;
        }
        if (byte == 0) continue;
        if (input.lineEnds == LineEnds::LineFeed) {
            if (byte == 10) break;
            if (carriageReturnHeld) add('\r');
            carriageReturnHeld = byte == 13;
            if (!carriageReturnHeld) add(static_cast<char>(byte));
            continue;
        }
        if (byte == 13) {
            if (peek() == 10) next();
            break;
        }
        add(static_cast<char>(byte));
        // A carriage return right after a line feed inside the text belongs to the text.
        if (byte == 10 && peek() == 13) add(static_cast<char>(next()));
    }
    return line;
}

std::size_t FileTable::readBlock(int number, std::int64_t position, std::string& text,
                                 Where where) {
    if (position < 1 || position > kMaxOffset) raiseError(codes::kBadRecordNumber, where);
    OpenFile& f = file(number, where);
    RandomState& random = f.stateIn<RandomState>(where);
    if (text.empty()) return 0;
    const std::int64_t offset = position - 1;
    const auto length = static_cast<std::int64_t>(text.size());
    const std::int64_t windowEnd =
        random.windowStart + static_cast<std::int64_t>(random.window.size());
    const bool inWindow = random.windowStart >= 0 && offset >= random.windowStart &&
                          (offset + length <= windowEnd || random.windowReachesEnd);
    if (!inWindow) {
        random.window.resize(std::max<std::size_t>(kRandomWindow, text.size()));
        const IoResult got = fileSystem_.readAt(f.handle, offset, random.window);
        // A failure after the bytes asked for is left to the read that needs the bytes after.
        if (got.failure != HostFailure::None && got.count < text.size()) {
            random.window.clear();
            random.windowStart = -1;
            raiseError(failureCode(FileOperation::Read, got.failure), f.subject, got.reason, where);
        }
        random.windowReachesEnd =
            got.failure == HostFailure::None && got.count < random.window.size();
        random.window.resize(got.count);
        random.windowStart = offset;
    }
    const std::int64_t available = std::clamp<std::int64_t>(
        random.windowStart + static_cast<std::int64_t>(random.window.size()) - offset, 0, length);
    if (available > 0) {
        std::memcpy(text.data(), random.window.data() + (offset - random.windowStart),
                    static_cast<std::size_t>(available));
    }
    std::fill(text.begin() + available, text.end(), '\0');
    random.endState = available < length;
    if (offset + available > kMaxOffset) raiseError(codes::kBadRecordNumber, f.subject, {}, where);
    return static_cast<std::size_t>(available);
}

bool FileTable::atEnd(int number, Where where) {
    OpenFile& f = file(number, where);
    if (const auto* random = std::get_if<RandomState>(&f.state)) return random->endState;
    InputState& input = f.stateIn<InputState>(where);
    const int byte = fillInput(f, input, where);
    return byte < 0 || byte == kEndOfFileMark;
}

void FileTable::storeBlock(int number, OpenFile& f, OutputState& output, Where where) {
    if (output.block.empty()) return;
    const IoResult put = fileSystem_.write(f.handle, output.block);
    const std::size_t offered = output.block.size();
    output.block.clear();
    output.stored += put.count;
    if (put.failure == HostFailure::None && put.count == offered) return;
    // The file keeps the leading part of its new content that the host took, no old bytes
    // after it.
    dropOldTail(f, output);
    if (put.failure != HostFailure::DiskFull && put.failure != HostFailure::None) {
        raiseError(failureCode(FileOperation::Store, put.failure), f.subject, put.reason, where);
    }
    // The medium is full: the file is closed at once.
    std::string subject = std::move(f.subject);
    closeAndRelease(number);
    raiseError(codes::kDiskFull, std::move(subject), put.reason, where);
}

void FileTable::dropOldTail(OpenFile& f, OutputState& output) {
    if (output.oldLength <= output.stored) return;
    // At best: a cut that fails too leaves the code of the failure that asked for it.
    if (fileSystem_.truncate(f.handle, output.stored).failure == HostFailure::None) {
        output.oldLength = output.stored;
    }
}

void FileTable::emptyAfterFailedClose(const HostPath& path) {
    const OpenResult again = fileSystem_.openForWriting(path);
    if (again.status.failure != HostFailure::None) return;
    fileSystem_.truncate(again.handle, 0);
    fileSystem_.close(again.handle);
}

void FileTable::cutToNewLength(OpenFile& f, OutputState& output, Where where) {
    if (output.oldLength <= output.stored) return;
    if (const HostStatus cut = fileSystem_.truncate(f.handle, output.stored);
        cut.failure != HostFailure::None) {
        raiseError(failureCode(FileOperation::Store, cut.failure), f.subject, cut.reason, where);
    }
}

void FileTable::writeLine(int number, std::string_view text, Where where) {
    OpenFile& f = file(number, where);
    OutputState& output = f.stateIn<OutputState>(where);
    // The usual case: the line and its end fit into what is left of the block.
    if (text.size() + 2 <= kBlockSize - output.block.size()) {
        output.block.append(text);
        output.block.append("\r\n");
        return;
    }
    auto put = [&](std::string_view bytes) {
        while (!bytes.empty()) {
            if (output.block.size() == kBlockSize) storeBlock(number, f, output, where);
            const std::size_t room = std::min(kBlockSize - output.block.size(), bytes.size());
            output.block.append(bytes.substr(0, room));
            bytes.remove_prefix(room);
        }
    };
    put(text);
    put("\r\n");
}

void FileTable::close(int number, Where where) {
    if (number < 1 || number > 255 || !files_[number]) return;
    OpenFile& f = *files_[number];
    auto* output = std::get_if<OutputState>(&f.state);
    if (output != nullptr) {
        try {
            storeBlock(number, f, *output, where);
            cutToNewLength(f, *output, where);
        } catch (const QuenloError&) {
            // The store's failure is raised with the file closed and its number free, whatever
            // the host says to the close; a full medium has closed the file already.
            if (files_[number]) closeAndRelease(number);
            throw;
        }
    }
    const std::string subject = std::move(f.subject);
    const std::optional<HostPath> written =
        output != nullptr ? std::optional<HostPath>(std::move(output->path)) : std::nullopt;
    const HostStatus closed = closeAndRelease(number);
    if (closed.failure != HostFailure::None) {
        // A host that fails a close (a network drive reporting a store it could not make)
        // has confirmed no byte of the file: none of them is left to look current.
        if (written) emptyAfterFailedClose(*written);
        raiseError(failureCode(FileOperation::Close, closed.failure), subject, closed.reason,
                   where);
    }
}

void FileTable::closeAll(Where where) {
    for (int number = 1; number <= 255; ++number) close(number, where);
}

void FileTable::lockWorkingDirectory(Where where) {
    const HostStatus locked = fileSystem_.lockWorkingDirectory();
    if (locked.failure != HostFailure::None) {
        raiseError(failureCode(FileOperation::Lock, locked.failure), quotedName("."), locked.reason,
                   where);
    }
}

}  // namespace quenlo
