// SPDX-License-Identifier: MIT
// The one fake of the FileSystem role, for the tests of the file table: the host's real files
// underneath (POSIX or Windows), and chosen calls answered with a condition the role reports
// (a HostFailure), so that the file table's decisions on each condition are tested on both
// platforms. A fault of the system itself, in the host or in a whole run, is scripted on the
// system calls instead (scripted_calls.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/native_host.h"

namespace quenlo::test {

enum class HostCall {
    OpenForReading,
    OpenForWriting,
    ReadAt,
    Read,
    Write,
    Truncate,
    Close,
    Identity,  // counted only: it never fails
    LockDirectory
};

// One injected failure: the `nth` call of `call` (counted from 1, among the calls on `file`
// when a file is named) fails with `failure`.
struct Fault {
    HostCall call = HostCall::Write;
    int nth = 1;
    HostFailure failure = HostFailure::DeviceFailure;
    // The last component of the file's name, compared case-insensitively; empty: any file.
    std::string file;
    // The host's words for the failure.
    std::string reason;
    // Write: the medium takes this many bytes of the call, then reports `failure`
    // (HostFailure::None makes it a plain short write). Read: the call delivers this many
    // bytes of the file, then reports `failure`.
    std::optional<std::size_t> accepted;
    // ReadAt only: a bad spot of `badLength` bytes from byte offset `badFrom`. Every read of
    // the file that reaches into it delivers the bytes before it, then reports `failure`;
    // `nth` is not used.
    std::optional<std::int64_t> badFrom;
    std::int64_t badLength = 1;
    // The failure repeats on every later call of the kind as well.
    bool repeats = false;
};

// The `nth` call of `call` (on `file`, when one is named) fails with `failure`.
inline Fault failCall(HostCall call, HostFailure failure, int nth = 1, std::string file = {}) {
    Fault fault;
    fault.call = call;
    fault.failure = failure;
    fault.nth = nth;
    fault.file = std::move(file);
    return fault;
}
// Every call of `call` fails with `failure`.
inline Fault failEveryCall(HostCall call, HostFailure failure) {
    Fault fault = failCall(call, failure);
    fault.repeats = true;
    return fault;
}
// Every read of `file` that reaches into the `length` bytes from `offset` gets the bytes
// before them, then `failure`.
inline Fault badSpot(std::string file, std::int64_t offset, std::int64_t length = 1,
                     HostFailure failure = HostFailure::DeviceFailure) {
    Fault fault = failCall(HostCall::ReadAt, failure, 1, std::move(file));
    fault.badFrom = offset;
    fault.badLength = length;
    return fault;
}
// The `nth` write to `file` gets only `accepted` bytes onto the medium, then `failure`.
inline Fault partialWrite(std::string file, std::size_t accepted,
                          HostFailure failure = HostFailure::None, int nth = 1) {
    Fault fault = failCall(HostCall::Write, failure, nth, std::move(file));
    fault.accepted = accepted;
    return fault;
}

class FaultFileSystem : public FileSystem {
  public:
    FaultFileSystem() = default;

    void inject(Fault fault) { faults_.push_back(std::move(fault)); }
    void clearFaults() { faults_.clear(); }

    // What the run did.
    int calls(HostCall call, std::string_view file = {}) const;
    // The sizes offered to the host by the write calls on `file`, in order.
    std::vector<std::size_t> writeSizes(std::string_view file) const;
    // The handles opened and not closed.
    std::size_t openHandles() const { return names_.size(); }

    OpenResult openForReading(const HostPath& path) override;
    OpenResult openForWriting(const HostPath& path) override;
    IoResult readAt(FileHandle handle, std::int64_t offset, std::span<char> buffer) override;
    IoResult read(FileHandle handle, std::span<char> buffer) override;
    IoResult write(FileHandle handle, std::span<const char> bytes) override;
    HostStatus truncate(FileHandle handle, std::uint64_t length) override;
    HostStatus close(FileHandle handle) override;
    FileId identity(FileHandle handle) override;
    HostStatus lockWorkingDirectory() override;

  private:
    // Counts the call and returns the fault that applies to it, if any.
    const Fault* count(HostCall call, const std::string& file);
    std::string nameOf(FileHandle handle) const;

    std::unique_ptr<FileSystem> real_ = makeNativeFileSystem();
    std::vector<Fault> faults_;
    std::map<FileHandle, std::string> names_;  // open handle -> folded last name component
    std::map<std::pair<HostCall, std::string>, int> counts_;  // "" counts every file
    std::map<std::string, std::vector<std::size_t>> writes_;
};

}  // namespace quenlo::test
