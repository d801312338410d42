// SPDX-License-Identifier: MIT
#include "support/scripted_calls.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <utility>

namespace quenlo::test {

namespace {

// Stands between the code under test and the system: a table of functions shaped like the POSIX
// calls, each of which first asks the live ScriptedCalls for an answer. An answer can fail a call,
// give its result or shorten it; without one the real call is made. The functions reach the script
// through this pointer, and those for open and close keep its map from descriptor to file name, by
// which later calls on a descriptor find the answers meant for one file. Answers, counts and map
// share one mutex, taken with signals blocked. With no script alive, calls go straight to the
// system.
std::atomic<ScriptedCalls*> active{nullptr};

// Every signal blocked on this thread while it lives: a handler that calls through the table
// never finds the script's lock taken by the code it interrupted.
class QuietSignals {
  public:
    QuietSignals() {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    // Puts back the mask found at the start instead of unblocking everything, so signals the
    // caller had blocked stay blocked. Both calls go to the system directly, not through the
    // table, and so are not counted.
    ~QuietSignals() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    QuietSignals(const QuietSignals&) = delete;
    QuietSignals& operator=(const QuietSignals&) = delete;

  private:
    sigset_t before_;
};

// The last component of a path: the name a script for one file gives.
std::string lastComponent(const char* path) {
    std::string name(path == nullptr ? "" : path);
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    const std::size_t slash = name.find_last_of('/');
    // A path of just "/" keeps its slash as its name; "data/1.dat" and "data/1.dat/" both give
    // "1.dat".
    return slash == std::string::npos || name.size() == 1 ? name : name.substr(slash + 1);
}

// Empty for a descriptor that was not opened through the table, such as standard output: only
// answers scripted for the call as a whole can then apply.
std::string nameOfDescriptor(int fd) {
    ScriptedCalls* calls = active.load();
    return calls != nullptr ? calls->nameOf(fd) : std::string();
}

// The answer for this call on `name`, or none for the real call uncut; a failure sets errno.
std::optional<Answer> answerTo(Call call, const std::string& name) {
    ScriptedCalls* calls = active.load();
    if (calls == nullptr) return std::nullopt;
    std::optional<Answer> answer = calls->next(call, name);
    // Set after next() has returned, so that its locking and signal mask calls cannot overwrite
    // the value.
    if (answer && answer->error != 0) errno = answer->error;
    return answer;
}

bool fails(const std::optional<Answer>& answer) {
    return answer && answer->error != 0;
}

bool answers(const std::optional<Answer>& answer) {
    // Tests that a value is present, not that it is nonzero: 0 is a proper result, the end of a
    // file for a read.
    return answer && answer->value.has_value();
}

std::size_t cut(const std::optional<Answer>& answer, std::size_t count) {
    // A limit can only shorten a call: 10 makes a read of 4096 bytes one of 10, and leaves a read
    // of 4 as it is.
    return answer && answer->limit ? std::min(count, *answer->limit) : count;
}

// A call that reaches the system unless the script answers it: -1 for a failure, the value
// an answer gives, else `real()`.
template <class Result, class Real>
Result answered(const std::optional<Answer>& answer, Real real) {
    // A failure goes before a value. A limit is not looked at here: the calls that take a byte
    // count apply it inside `real`, which runs only when the script gives neither.
    if (fails(answer)) return static_cast<Result>(-1);
    if (answers(answer)) return static_cast<Result>(*answer->value);
    return real();
}

// The entries are matched to the members of PosixCalls by position, so their order must follow it.
// The functions capture nothing and find the script through `active` at each call.
const PosixCalls kScripted = {
    [](const char* path, int flags, mode_t mode) {
        const std::string name = lastComponent(path);
        const int fd =
            answered<int>(answerTo(Call::Open, name), [&] { return ::open(path, flags, mode); });
        // Only an open that succeeded gets a name. A descriptor number given by the script is
        // recorded as well, though the system never opened it.
        if (fd >= 0) {
            if (ScriptedCalls* calls = active.load()) calls->opened(fd, name);
        }
        return fd;
    },
    [](int fd, void* buffer, std::size_t count) -> ssize_t {
        const auto answer = answerTo(Call::Read, nameOfDescriptor(fd));
        return answered<ssize_t>(answer, [&] { return ::read(fd, buffer, cut(answer, count)); });
    },
    [](int fd, void* buffer, std::size_t count, off_t offset) -> ssize_t {
        const std::string name = nameOfDescriptor(fd);
        std::optional<Answer> answer = answerTo(Call::Pread, name);
        // Bad spots come second: they are asked only when the script would let the whole read
        // through. An answer that fails, replaces or shortens the read stands.
        if (!answer || (!fails(answer) && !answers(answer) && !answer->limit)) {
            if (ScriptedCalls* calls = active.load()) {
                if (auto spot = calls->spotAnswer(name, offset, count)) answer = spot;
            }
            // An answer from spotAnswer has not passed through answerTo, so its errno is set here.
            if (fails(answer)) errno = answer->error;
        }
        return answered<ssize_t>(answer,
                                 [&] { return ::pread(fd, buffer, cut(answer, count), offset); });
    },
    [](int fd, const void* bytes, std::size_t count) -> ssize_t {
        const auto answer = answerTo(Call::Write, nameOfDescriptor(fd));
        return answered<ssize_t>(answer, [&] { return ::write(fd, bytes, cut(answer, count)); });
    },
    [](int fd, off_t length) {
        return answered<int>(answerTo(Call::Ftruncate, nameOfDescriptor(fd)),
                             [&] { return ::ftruncate(fd, length); });
    },
    [](int fd) {
        // The name must be looked up before closed() forgets it.
        const auto answer = answerTo(Call::Close, nameOfDescriptor(fd));
        // A close that reports a failure has released the descriptor all the same. The number
        // is forgotten first: another thread may be given it as soon as it is closed.
        if (ScriptedCalls* calls = active.load()) calls->closed(fd);
        const int closed = ::close(fd);
        if (fails(answer)) {
            // Set again, since the real close in between may have changed errno.
            errno = answer->error;
            return -1;
        }
        return closed;
    },
    [](int fd, int operation) {
        return answered<int>(answerTo(Call::Flock, nameOfDescriptor(fd)),
                             [&] { return ::flock(fd, operation); });
    },
    [](pollfd* fds, nfds_t count, int timeoutMillis) {
        // Recorded before the answer is asked for, so that polls() also shows the calls the script
        // fails.
        if (ScriptedCalls* calls = active.load()) calls->polled({count, timeoutMillis});
        // The first descriptor alone names the call. A scripted result leaves every revents as the
        // caller passed it.
        return answered<int>(answerTo(Call::Poll, count > 0 ? nameOfDescriptor(fds[0].fd) : ""),
                             [&] { return ::poll(fds, count, timeoutMillis); });
    },
    [](int fd, int command, int argument) {
        return answered<int>(answerTo(Call::Fcntl, nameOfDescriptor(fd)),
                             [&] { return ::fcntl(fd, command, argument); });
    },
    [](int fd, int target) {
        return answered<int>(answerTo(Call::Dup2, nameOfDescriptor(fd)),
                             [&] { return ::dup2(fd, target); });
    },
    [](const char* path, struct stat* status) {
        // A scripted value skips the real call and leaves `status` unfilled.
        return answered<int>(answerTo(Call::Stat, lastComponent(path)),
                             [&] { return ::stat(path, status); });
    },
    [](const char* path, struct stat* status) {
        return answered<int>(answerTo(Call::Lstat, lastComponent(path)),
                             [&] { return ::lstat(path, status); });
    },
    [](int fd, struct stat* status) {
        return answered<int>(answerTo(Call::Fstat, nameOfDescriptor(fd)),
                             [&] { return ::fstat(fd, status); });
    },
    [](char* buffer, std::size_t size) -> char* {
        if (fails(answerTo(Call::Getcwd, ""))) return nullptr;
        return ::getcwd(buffer, size);
    },
    [](const char* path) -> DIR* {
        if (fails(answerTo(Call::Opendir, lastComponent(path)))) return nullptr;
        return ::opendir(path);
    },
    [](DIR* directory) -> dirent* {
        // A null entry also marks the end of a directory; errno, set by answerTo, tells the
        // failure apart.
        if (fails(answerTo(Call::Readdir, ""))) return nullptr;
        return ::readdir(directory);
    },
    [](DIR* directory) {
        return answered<int>(answerTo(Call::Closedir, ""), [&] { return ::closedir(directory); });
    },
    [](int fd) {
        return answered<int>(answerTo(Call::Isatty, nameOfDescriptor(fd)),
                             [&] { return ::isatty(fd); });
    },
    [](int fd, char* buffer, std::size_t size) {
        const auto answer = answerTo(Call::TtynameR, nameOfDescriptor(fd));
        // ttyname_r returns the error number itself, not -1.
        if (fails(answer)) return answer->error;
        return ::ttyname_r(fd, buffer, size);
    },
    [](int fd, unsigned long request, void* argument) {
        return answered<int>(answerTo(Call::Ioctl, nameOfDescriptor(fd)),
                             [&] { return ::ioctl(fd, request, argument); });
    },
    [](int fd, struct termios* modes) {
        return answered<int>(answerTo(Call::Tcgetattr, nameOfDescriptor(fd)),
                             [&] { return ::tcgetattr(fd, modes); });
    },
    [](int fd, int when, const struct termios* modes) {
        return answered<int>(answerTo(Call::Tcsetattr, nameOfDescriptor(fd)),
                             [&] { return ::tcsetattr(fd, when, modes); });
    },
    [](int fd, int queue) {
        return answered<int>(answerTo(Call::Tcflush, nameOfDescriptor(fd)),
                             [&] { return ::tcflush(fd, queue); });
    },
    [](int fd) {
        return answered<pid_t>(answerTo(Call::Tcgetpgrp, nameOfDescriptor(fd)),
                               [&] { return ::tcgetpgrp(fd); });
    },
    []() { return answered<pid_t>(answerTo(Call::Getpgrp, ""), [] { return ::getpgrp(); }); },
    [](int signal, const struct sigaction* action, struct sigaction* previous) {
        return answered<int>(answerTo(Call::Sigaction, ""),
                             [&] { return ::sigaction(signal, action, previous); });
    },
    [](int how, const sigset_t* set, sigset_t* previous) {
        const auto answer = answerTo(Call::PthreadSigmask, "");
        // Like ttyname_r, this call returns its error number.
        if (fails(answer)) return answer->error;
        return ::pthread_sigmask(how, set, previous);
    },
    [](sigset_t* set) {
        return answered<int>(answerTo(Call::Sigpending, ""), [&] { return ::sigpending(set); });
    },
    [](int signal) {
        return answered<int>(answerTo(Call::Raise, ""), [&] { return ::raise(signal); });
    },
    [](int status) {
        // Asked only so that the call is counted; the answer is dropped and the process ends.
        answerTo(Call::Exit, "");
        ::_exit(status);
    },
    [](clockid_t clock, struct timespec* now) {
        const auto answer = answerTo(Call::ClockGettime, "");
        if (answers(answer)) {
            // The scripted value is in milliseconds: 1500 gives 1 second and 500000000
            // nanoseconds.
            now->tv_sec = static_cast<time_t>(*answer->value / 1000);
            now->tv_nsec = static_cast<long>(*answer->value % 1000) * 1000000L;
            return 0;
        }
        return answered<int>(answer, [&] { return ::clock_gettime(clock, now); });
    },
    [](const struct timespec* wanted, struct timespec* left) {
        return answered<int>(answerTo(Call::Nanosleep, ""),
                             [&] { return ::nanosleep(wanted, left); });
    },
};

// Indexed by the number of a Call, so the order must be that of the enumeration.
constexpr const char* kNames[] = {
    "open",          "read",      "pread",           "write",      "ftruncate", "close",
    "flock",         "poll",      "fcntl",           "dup2",       "stat",      "lstat",
    "fstat",         "getcwd",    "opendir",         "readdir",    "closedir",  "isatty",
    "ttyname_r",     "ioctl",     "tcgetattr",       "tcsetattr",  "tcflush",   "tcgetpgrp",
    "getpgrp",       "sigaction", "pthread_sigmask", "sigpending", "raise",     "_exit",
    "clock_gettime", "nanosleep",
};

}  // namespace

ScriptedCalls::ScriptedCalls() {
    ScriptedCalls* none = nullptr;
    // Takes the place only if it is free. A second script throws before it is fully built, so its
    // destructor does not run and the first one stays active.
    if (!active.compare_exchange_strong(none, this)) {
        throw std::logic_error("one script of system calls at a time");
    }
}

ScriptedCalls::~ScriptedCalls() {
    active.store(nullptr);
}

void ScriptedCalls::script(Call call, std::vector<Answer> answers, Then then) {
    // Declared before the lock and so destroyed after it: signals can arrive again only once the
    // mutex is free. The other methods keep the same order.
    const QuietSignals quiet;
    const std::lock_guard<std::mutex> lock(mutex_);
    Queue& queue = answers_[call];
    // New answers go behind those not used yet, while `then` replaces the earlier choice for the
    // whole queue.
    queue.answers.insert(queue.answers.end(), answers.begin(), answers.end());
    queue.then = then;
}

void ScriptedCalls::scriptOn(Call call, const std::string& name, std::vector<Answer> answers,
                             Then then) {
    const QuietSignals quiet;
    const std::lock_guard<std::mutex> lock(mutex_);
    // The name is compared with the last component of the opened path, so one given with its
    // folder would never match.
    Queue& queue = fileAnswers_[{call, name}];
    queue.answers.insert(queue.answers.end(), answers.begin(), answers.end());
    queue.then = then;
}

void ScriptedCalls::badSpot(const std::string& name, off_t offset, off_t length, int error) {
    const QuietSignals quiet;
    const std::lock_guard<std::mutex> lock(mutex_);
    spots_.push_back({name, offset, length, error});
}

int ScriptedCalls::count(Call call) const {
    const QuietSignals quiet;
    const std::lock_guard<std::mutex> lock(mutex_);
    // Calls are counted whether the script answered them or the system did.
    const auto found = counts_.find(call);
    return found == counts_.end() ? 0 : found->second;
}

int ScriptedCalls::count(Call call, const std::string& name) const {
    const QuietSignals quiet;
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = fileCounts_.find({call, name});
    return found == fileCounts_.end() ? 0 : found->second;
}

std::vector<std::string> ScriptedCalls::openNames() const {
    const QuietSignals quiet;
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> names;
    // A file open on two descriptors is listed twice. A descriptor made by dup2 is not listed,
    // since only open records names.
    for (const auto& [fd, name] : names_) names.push_back(name);
    return names;
}

const PosixCalls& ScriptedCalls::table() const {
    return kScripted;
}

std::optional<Answer> ScriptedCalls::take(Call call, Queue& queue, const std::string& name) {
    if (!queue.answers.empty()) {
        // Kept for RepeatLast: after two answers, the third call and those that follow get the
        // second again.
        queue.last = queue.answers.front();
        queue.answers.pop_front();
        return queue.last;
    }
    switch (queue.then) {
        case Then::RepeatLast:
            return queue.last;
        case Then::Throw:
            // next() has already counted this call, so the number in the message includes it; it
            // covers the call on all files, even when one is named.
            throw std::logic_error(
                "call " + std::to_string(counts_[call]) + " of " + kNames[static_cast<int>(call)] +
                (name.empty() ? "" : " on " + name) + ": one more than scripted");
        case Then::RealCalls:
            break;
    }
    return std::nullopt;
}

std::optional<Answer> ScriptedCalls::next(Call call, const std::string& name) {
    const QuietSignals quiet;
    const std::lock_guard<std::mutex> lock(mutex_);
    ++counts_[call];
    if (!name.empty()) ++fileCounts_[{call, name}];
    if (!name.empty()) {
        if (auto found = fileAnswers_.find({call, name}); found != fileAnswers_.end()) {
            Queue& queue = found->second;
            // A file's own answers go first and leave the general queue untouched. Once they are
            // used up with RealCalls, the call falls through to the general answers, and reaches
            // the system only if those give none either.
            if (!queue.answers.empty() || queue.then != Then::RealCalls) {
                return take(call, queue, name);
            }
        }
    }
    const auto found = answers_.find(call);
    if (found == answers_.end()) return std::nullopt;
    return take(call, found->second, {});
}

std::optional<Answer> ScriptedCalls::spotAnswer(const std::string& name, off_t offset,
                                                std::size_t count) {
    const QuietSignals quiet;
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const Spot& spot : spots_) {
        if (spot.name != name) continue;
        const off_t end = offset + static_cast<off_t>(count);
        // Both ranges exclude their end: for a spot at 100 of length 10, reads that end at 100 or
        // start at 110 do not touch it.
        if (end <= spot.offset || offset >= spot.offset + spot.length) continue;
        if (offset >= spot.offset) return failWith(spot.error);
        // A read that starts before the spot is cut short at its edge, as a disk would give the
        // good bytes first: 50 bytes wanted at 80 with a spot at 100 become 20, and the next read,
        // at 100, fails.
        return onlyBytes(static_cast<std::size_t>(spot.offset - offset));
    }
    return std::nullopt;
}

std::vector<PollCall> ScriptedCalls::polls() const {
    const QuietSignals quiet;
    const std::lock_guard<std::mutex> lock(mutex_);
    return polls_;
}

void ScriptedCalls::polled(PollCall call) {
    const QuietSignals quiet;
    const std::lock_guard<std::mutex> lock(mutex_);
    polls_.push_back(call);
}

std::string ScriptedCalls::nameOf(int fd) const {
    const QuietSignals quiet;
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = names_.find(fd);
    return found == names_.end() ? std::string() : found->second;
}

void ScriptedCalls::opened(int fd, const std::string& name) {
    const QuietSignals quiet;
    const std::lock_guard<std::mutex> lock(mutex_);
    // Overwrites what was there, as the system hands out the same numbers again.
    names_[fd] = name;
}

void ScriptedCalls::closed(int fd) {
    const QuietSignals quiet;
    const std::lock_guard<std::mutex> lock(mutex_);
    // A number that has no name is passed over without an error.
    names_.erase(fd);
}

}  // namespace quenlo::test
