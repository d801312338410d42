// SPDX-License-Identifier: MIT
#include "conversion/dir_list_reader.h"

#include "base/text_ops.h"

namespace quenlo {

void DirListReader::open(std::string_view path) {
    files_.open(number_, path, FileMode::Random);
    name_ = path;
}

bool DirListReader::atEnd() {
    return files_.atEnd(number_);
}

std::string DirListReader::readDirectoryPath() {
    // Record k (from 1) starts at byte 96 * (k - 1) + 1.
    recordBytes_ = files_.readBlock(number_, records_ * kRecordSize + 1, record_);
    ++records_;
    return std::string(trimBlanks(std::string_view(record_).substr(0, 30)));
}

std::string DirListReader::diskPath() const {
    return std::string(trimBlanks(std::string_view(record_).substr(30, 30)));
}

std::string DirListReader::description() const {
    return std::string(trimBlanks(std::string_view(record_).substr(60, 35)));
}

ListRule endOfListRule(std::string_view directoryPath, bool recordComplete) {
    if (directoryPath.empty()) return ListRule::BlankPath;
    if (directoryPath.front() == '\0') return ListRule::EndOfList;
    if (recordComplete) return ListRule::Continue;
    return directoryPath.front() == kEndOfFileMark ? ListRule::EndOfList : ListRule::CutShort;
}

namespace {

// "1 byte", "2 bytes": `n` and what it counts.
std::string counted(long long n, const std::string& unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

// Why a record is cut short: the list's length against the records it is read as. The file
// ends inside the record's fields, so its length is the records before it and the bytes of
// it that were there.
std::string cutShortReason(const DirListReader& reader) {
    const long long before = reader.recordNumber() - 1;
    const auto bytes = static_cast<long long>(reader.recordBytes());
    std::string reason = "DIR.LST is read as records of " + std::to_string(kRecordSize) +
                         " bytes, and " + quotedName(reader.name()) + " has " +
                         counted(before * kRecordSize + bytes, "byte");
    if (before > 0) {
        reason += " (" + counted(before, "record") + " and " + counted(bytes, "byte") + ")";
    }
    return reason + ": it ends inside record " + std::to_string(reader.recordNumber());
}

}  // namespace

void raiseRecordFailure(const DirListReader& reader, ListRule rule) {
    const std::string record = "record " + std::to_string(reader.recordNumber());
    // An all-blank path fails as taking the code of the first byte of an empty text does; the
    // code says nothing of a path, the reason does.
    if (rule == ListRule::BlankPath)
        raiseError(codes::kIllegalFunctionCall, record, "the directory path is blank");
    raiseError(codes::kInputPastEndOfFile, record, cutShortReason(reader));
}

}  // namespace quenlo
