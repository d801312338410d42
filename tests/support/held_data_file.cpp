// SPDX-License-Identifier: MIT
#include "support/held_data_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "support/test_support.h"

namespace quenlo::test {

namespace {

using Clock = std::chrono::steady_clock;

// The milliseconds left until `deadline`, none once it has passed.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for `events` on `fd` until `deadline`; the events that came.
short waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, millisecondsUntil(deadline));
        if (ready > 0) return entry.revents;
        if (ready == 0 || errno != EINTR) return 0;
    }
}

}  // namespace

HeldDataFile::HeldDataFile(std::string path) : path_(std::move(path)) {
    if (fileExists(path_)) {
        before_ = readFile(path_);
        ::unlink(path_.c_str());
    }
    if (::mkfifo(path_.c_str(), 0644) != 0) {
        ADD_FAILURE() << "no FIFO " << path_ << ": errno " << errno;
        return;
    }
    // Not blocking: the run has not opened it yet. The room is set while the FIFO is empty.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        ADD_FAILURE() << "cannot open " << path_ << ": errno " << errno;
        return;
    }
    const int room = ::fcntl(fd_, F_SETPIPE_SZ, static_cast<int>(kHeldFileRoom));
    if (room != static_cast<int>(kHeldFileRoom)) {
        ADD_FAILURE() << path_ << " has room for " << room << " bytes, not " << kHeldFileRoom;
    }
}

HeldDataFile::~HeldDataFile() {
    if (fd_ >= 0) ::close(fd_);
    if (released_) return;
    ::unlink(path_.c_str());
    if (before_) writeFile(path_, *before_);
}

bool HeldDataFile::reached(std::chrono::milliseconds limit) const {
    if (fd_ < 0) return false;
    // Before the run has opened the FIFO, no event at all: not even the end of its writers.
    return (waitFor(fd_, POLLIN, Clock::now() + limit) & POLLIN) != 0;
}

bool HeldDataFile::release(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    if (!reached(limit)) return false;
    std::string written;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got > 0) {
            written.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got == 0) break;  // the run has closed the file
        if (errno == EINTR) continue;
        if (errno != EAGAIN || waitFor(fd_, POLLIN, deadline) == 0) return false;
    }
    ::close(fd_);
    fd_ = -1;
    ::unlink(path_.c_str());
    writeFile(path_, written);
    released_ = true;
    return true;
}

}  // namespace quenlo::test
