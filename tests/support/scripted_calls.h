// SPDX-License-Identifier: MIT
// System calls whose answers a test scripts: the POSIX host's table of every system call
// (host/posix/calls.h) pointed at functions that give the scripted answers in order and
// otherwise make the real call. The one way the tests inject a fault of the system: into the
// host's own units, and into whole runs in this process on the host's own files and terminal
// (ScriptedHost).
//
// A script is for every call of its kind, or only for the calls on one file: a path whose
// last component is that name, or a descriptor the table opened on one. Without a script
// alive (before, after, in a handler the table stays installed for) every call is the real
// one.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/posix/calls.h"
#include "host/posix/file_system.h"
#include "host/posix/host.h"

namespace quenlo::test {

enum class Call {
    Open,
    Read,
    Pread,
    Write,
    Ftruncate,
    Close,
    Flock,
    Poll,
    Fcntl,
    Dup2,
    Stat,
    Lstat,
    Fstat,
    Getcwd,
    Opendir,
    Readdir,
    Closedir,
    Isatty,
    TtynameR,
    Ioctl,
    Tcgetattr,
    Tcsetattr,
    Tcflush,
    Tcgetpgrp,
    Getpgrp,
    Sigaction,
    PthreadSigmask,
    Sigpending,
    Raise,
    Exit,
    ClockGettime,
    Nanosleep,
};

// One answer. The call fails with `error` (an errno value) without reaching the system; or it
// answers `value` without reaching the system (clock_gettime: the clock reads `value`
// milliseconds); or, with neither, the real call is made with its byte count cut to `limit`
// when that is set (`Answer{}`: the real call as it was asked for).
struct Answer {
    int error = 0;
    std::optional<std::size_t> limit = std::nullopt;
    std::optional<long long> value = std::nullopt;
};

inline Answer failWith(int error) {
    return Answer{error};
}
inline Answer onlyBytes(std::size_t limit) {
    return Answer{0, limit};
}
inline Answer answerWith(long long value) {
    return Answer{0, std::nullopt, value};
}

// What comes after the scripted answers.
enum class Then {
    RealCalls,   // the real calls again
    RepeatLast,  // the last answer, for every call from then on
    // Nothing: one call more than scripted throws std::logic_error out of the call, so that a
    // retry loop that should have stopped fails its test instead of running on for ever.
    Throw,
};

// The arguments a wait in poll was made with.
struct PollCall {
    nfds_t count;
    int timeoutMillis;
    bool operator==(const PollCall&) const = default;
};

// While one lives, its table answers the calls. One at a time; the table may be called from
// any thread, and from a signal handler.
class ScriptedCalls {
  public:
    ScriptedCalls();
    ~ScriptedCalls();
    ScriptedCalls(const ScriptedCalls&) = delete;
    ScriptedCalls& operator=(const ScriptedCalls&) = delete;

    // The next calls of `call` get `answers`, one each, then what `then` says.
    void script(Call call, std::vector<Answer> answers, Then then = Then::RealCalls);
    // As script, for the calls on the file `name` only; these come before a script for every
    // file.
    void scriptOn(Call call, const std::string& name, std::vector<Answer> answers,
                  Then then = Then::RealCalls);
    // The `length` bytes of `name` from `offset` cannot be read: a positioned read that reaches
    // into them gets the bytes before them, and one that starts in them fails with `error`.
    void badSpot(const std::string& name, off_t offset, off_t length, int error);
    // How many times `call` was made since this script began, on any file or on `name`.
    int count(Call call) const;
    int count(Call call, const std::string& name) const;
    // The names of the descriptors the table opened and has not closed, in order of number.
    std::vector<std::string> openNames() const;
    // Every wait in poll, in order.
    std::vector<PollCall> polls() const;
    const PosixCalls& table() const;

    // For the table's functions: the answer to this call of `call` on the file `name` (empty:
    // none known), counted; none for the real call.
    std::optional<Answer> next(Call call, const std::string& name);
    // For the table's functions: the limit a bad spot puts on a positioned read, or the error
    // of one that starts in it.
    std::optional<Answer> spotAnswer(const std::string& name, off_t offset, std::size_t count);
    // For the table's functions: the name of a descriptor the table opened, and its close.
    std::string nameOf(int fd) const;
    void opened(int fd, const std::string& name);
    void closed(int fd);
    void polled(PollCall call);

  private:
    struct Queue {
        std::deque<Answer> answers;
        Then then = Then::RealCalls;
        std::optional<Answer> last;
    };
    struct Spot {
        std::string name;
        off_t offset;
        off_t length;
        int error;
    };
    std::optional<Answer> take(Call call, Queue& queue, const std::string& name);

    mutable std::mutex mutex_;
    std::map<Call, Queue> answers_;
    std::map<std::pair<Call, std::string>, Queue> fileAnswers_;
    std::map<Call, int> counts_;
    std::map<std::pair<Call, std::string>, int> fileCounts_;
    std::vector<Spot> spots_;
    std::map<int, std::string> names_;  // descriptor -> the last component it was opened by
    std::vector<PollCall> polls_;
};

// The POSIX host of a whole run in this process, every part of it on one scripted table: its
// files (with no drive mapped) and the objects that play its terminal's roles.
struct ScriptedHost {
    ScriptedCalls calls;
    PosixFileSystem files{[](char) { return std::string(); }, calls.table()};
    PosixTerminal terminal{calls.table()};
};

}  // namespace quenlo::test
