// SPDX-License-Identifier: MIT
#include "support/scripted_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <utility>

namespace quenlo::test {

namespace {

// Feeds scripted answers to code that makes its system calls through a PosixCalls table. Each
// table function asks answerTo, which takes the next answer from the one living ScriptedCalls, and
// then either returns -1 with errno set or makes the real call. The table functions capture
// nothing, so they find that object through `active`; the constructor sets it and the destructor
// clears it. The table may therefore be called only while a ScriptedCalls lives.
ScriptedCalls* active = nullptr;

// The answer for this call, or none for the real call uncut; a failure sets errno.
std::optional<Answer> answerTo(Call call) {
    std::optional<Answer> answer = active->next(call);
    if (answer && answer->error != 0) errno = answer->error;
    return answer;
}

// The presence of a limit is tested, not its value, so a limit of 0 does cut to 0 bytes. A limit
// never lengthens a request: with limit 3, a count of 10 becomes 3 and a count of 2 stays 2.
std::size_t cut(const std::optional<Answer>& answer, std::size_t count) {
    return answer && answer->limit ? std::min(count, *answer->limit) : count;
}

// Entries are matched to the members of PosixCalls by position, so their order must follow that
// type.
const PosixCalls kScripted = {
    [](const char* path, int flags, mode_t mode) {
        const auto answer = answerTo(Call::Open);
        return answer && answer->error != 0 ? -1 : ::open(path, flags, mode);
    },
    [](int fd, void* buffer, std::size_t count) -> ssize_t {
        const auto answer = answerTo(Call::Read);
        return answer && answer->error != 0 ? -1 : ::read(fd, buffer, cut(answer, count));
    },
    [](int fd, void* buffer, std::size_t count, off_t offset) -> ssize_t {
        const auto answer = answerTo(Call::Pread);
        return answer && answer->error != 0 ? -1 : ::pread(fd, buffer, cut(answer, count), offset);
    },
    [](int fd, const void* bytes, std::size_t count) -> ssize_t {
        const auto answer = answerTo(Call::Write);
        return answer && answer->error != 0 ? -1 : ::write(fd, bytes, cut(answer, count));
    },
    [](int fd, off_t length) {
        const auto answer = answerTo(Call::Ftruncate);
        // Only the error matters here; a limit has no byte count to cut.
        return answer && answer->error != 0 ? -1 : ::ftruncate(fd, length);
    },
    [](int fd) {
        const auto answer = answerTo(Call::Close);
        // A close that reports a failure has released the descriptor all the same.
        const int closed = ::close(fd);
        return answer && answer->error != 0 ? -1 : closed;
    },
    [](int fd, int operation) {
        const auto answer = answerTo(Call::Flock);
        return answer && answer->error != 0 ? -1 : ::flock(fd, operation);
    },
    [](pollfd* fds, nfds_t count, int timeoutMillis) {
        const auto answer = answerTo(Call::Poll);
        return answer && answer->error != 0 ? -1 : ::poll(fds, count, timeoutMillis);
    },
};

}  // namespace

ScriptedCalls::ScriptedCalls() {
    // Throwing before the assignment leaves the first script active, and the destructor does not
    // run for the object that failed.
    if (active != nullptr) throw std::logic_error("one script of system calls at a time");
    active = this;
}

ScriptedCalls::~ScriptedCalls() {
    active = nullptr;
}

void ScriptedCalls::script(Call call, std::vector<Answer> answers) {
    auto& queue = answers_[call];
    // Appending lets several script calls for one `call` build up a single queue in order.
    queue.insert(queue.end(), answers.begin(), answers.end());
}

void ScriptedCalls::scriptOnly(Call call, std::vector<Answer> answers) {
    script(call, std::move(answers));
    only_[call] = true;
}

int ScriptedCalls::count(Call call) const {
    const auto found = counts_.find(call);
    return found == counts_.end() ? 0 : found->second;
}

const PosixCalls& ScriptedCalls::table() const {
    return kScripted;
}

std::optional<Answer> ScriptedCalls::next(Call call) {
    // Counted before anything can throw, so count() includes a refused call: with two answers
    // under scriptOnly and no earlier calls, the third one reports "call 3".
    ++counts_[call];
    auto& queue = answers_[call];
    if (queue.empty() && only_[call]) {
        // Indexed by the value of Call, so the names must keep the order of that enum.
        constexpr const char* kNames[] = {"open",      "read",  "pread", "write",
                                          "ftruncate", "close", "flock", "poll"};
        throw std::logic_error("call " + std::to_string(counts_[call]) + " of " +
                               kNames[static_cast<int>(call)] + ": one more than scripted");
    }
    if (queue.empty()) return std::nullopt;
    Answer answer = queue.front();
    queue.pop_front();
    return answer;
}

}  // namespace quenlo::test
