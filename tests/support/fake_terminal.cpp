// SPDX-License-Identifier: MIT
#include "support/fake_terminal.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

namespace quenlo::test {

namespace {

using namespace std::chrono_literals;

// How long a test waits for the writes it expects before it fails.
constexpr auto kPatience = 60s;

}  // namespace

// FakeStreams::writeStdout calls this while it holds its own mutex, so the log must not call back
// into the streams.
void ConsoleLog::add(std::string entry) {
    const std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(std::move(entry));
}

std::vector<std::string> ConsoleLog::entries() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

void FakeStreams::setTerminals(bool stdinIsTerminal, bool stdoutIsTerminal, bool stderrIsTerminal) {
    const std::lock_guard<std::mutex> lock(mutex_);
    stdinTerminal_ = stdinIsTerminal;
    stdoutTerminal_ = stdoutIsTerminal;
    stderrTerminal_ = stderrIsTerminal;
}

// stdoutIsDrawable() then says no, while stdoutIsConsole() goes on answering by the terminal flag
// alone.
void FakeStreams::withoutUsableTerm() {
    const std::lock_guard<std::mutex> lock(mutex_);
    termUsable_ = false;
}

// While held, writeStdout blocks its caller. A test that holds the output has to release it before
// it joins a thread that writes.
void FakeStreams::hold(bool held) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        held_ = held;
    }
    changed_.notify_all();
}

// The numbers refer to attempts_, which counts withheld attempts too, whereas failFrom() goes by
// the writes recorded in writes_.
void FakeStreams::withhold(std::set<std::size_t> attempts) {
    const std::lock_guard<std::mutex> lock(mutex_);
    withheldWrites_ = std::move(attempts);
}

// The nth recorded write is still taken in full and then reported as failed: with 3, the first two
// succeed, and the third and those after it return `failure`.
void FakeStreams::failFrom(std::size_t nth, OutputResult failure) {
    const std::lock_guard<std::mutex> lock(mutex_);
    failFrom_ = nth;
    failure_ = std::move(failure);
}

// With 10 bytes, a write of 6 succeeds and leaves 4; a following write of 8 has 4 bytes taken and
// returns the failure. A write that uses up the budget exactly still succeeds. The failure is
// shared with failFrom(), so the later of the two calls decides it.
void FakeStreams::failAfterBytes(std::size_t bytes, OutputOutcome outcome, std::string reason) {
    const std::lock_guard<std::mutex> lock(mutex_);
    bytesLeft_ = bytes;
    failure_ = {outcome, std::move(reason)};
}

// The log is not owned and must outlive the writes; null turns logging off.
void FakeStreams::logTo(ConsoleLog* log) {
    const std::lock_guard<std::mutex> lock(mutex_);
    log_ = log;
}

std::vector<std::string> FakeStreams::writes() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
}

// Holds the bytes taken: the first part of a write cut short, nothing of a withheld one.
std::string FakeStreams::output() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::string all;
    for (const std::string& write : writes_) all += write;
    return all;
}

std::vector<std::string> FakeStreams::withheld() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return withheld_;
}

std::string FakeStreams::errors() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return errors_;
}

// firstErrorAt_ is the count of output bytes at the first error text. If it was 100 and five more
// bytes were taken later, 105 no longer matches and the answer is false.
bool FakeStreams::errorsAfterOutput() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return !errors_.empty() && firstErrorAt_ == outputBytes_;
}

// Counts attempts made after a write returned the scripted failure. A withheld write does not
// start this count.
int FakeStreams::writesAfterFailure() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return writesAfterFailure_;
}

::testing::AssertionResult FakeStreams::waitForWrites(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (changed_.wait_for(lock, kPatience, [&] { return writes_.size() >= count; })) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << writes_.size() << " writes, " << count << " expected";
}

::testing::AssertionResult FakeStreams::waitForWritesBegun(std::size_t count) {
    // A write counts as begun before it waits on the hold, so a test can tell that a writer is
    // stuck inside writeStdout, which waitForWrites() cannot show.
    std::unique_lock<std::mutex> lock(mutex_);
    if (changed_.wait_for(lock, kPatience, [&] { return writesBegun_ >= count; })) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << writesBegun_ << " writes begun, " << count;
}

::testing::AssertionResult FakeStreams::waitForWriteStartingWith(const std::string& prefix) {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool seen = changed_.wait_for(lock, kPatience, [&] {
        // The first write is skipped; the minimum keeps the start at the end of the list when
        // nothing has been written yet.
        return std::any_of(writes_.begin() + std::min<std::ptrdiff_t>(1, writes_.size()),
                           writes_.end(),
                           [&](const std::string& write) { return write.starts_with(prefix); });
    });
    return seen ? ::testing::AssertionSuccess()
                : ::testing::AssertionFailure() << "no such write among " << writes_.size();
}

bool FakeStreams::stdoutIsDrawable() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return stdoutTerminal_ && termUsable_;
}

bool FakeStreams::stdoutIsConsole() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return stdoutTerminal_;
}

bool FakeStreams::stdinIsTerminal() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return stdinTerminal_;
}

bool FakeStreams::stderrIsTerminal() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return stderrTerminal_;
}

OutputResult FakeStreams::writeStdout(std::string_view bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++writesBegun_;
    changed_.notify_all();
    // Waiting releases the mutex, so hold(false), the queries and writeStderr can get in
    // meanwhile.
    changed_.wait(lock, [this] { return !held_; });
    if (failed_) ++writesAfterFailure_;
    // A withheld attempt returns before the budget, the log and the byte count, so it leaves no
    // trace in output().
    if (withheldWrites_.contains(++attempts_)) {
        withheld_.emplace_back(bytes);
        changed_.notify_all();
        return {OutputOutcome::Withheld, "the terminal takes no output"};
    }
    std::string_view taken = bytes;
    if (bytesLeft_) {
        taken = bytes.substr(0, std::min(*bytesLeft_, bytes.size()));
        *bytesLeft_ -= taken.size();
    }
    // With the budget spent, no empty entry is added to writes_, which would upset the counts
    // tests wait for. Without a budget an empty write is recorded like any other.
    if (!bytesLeft_ || !taken.empty()) writes_.emplace_back(taken);
    outputBytes_ += taken.size();
    if (log_ != nullptr) log_->add("write " + std::string(taken));
    changed_.notify_all();
    const bool cutShort = taken.size() < bytes.size();
    // writes_ already contains this write, so the size is its own number when it was recorded.
    if (cutShort || (failFrom_ && writes_.size() >= *failFrom_)) {
        failed_ = true;
        return failure_;
    }
    return {};
}

void FakeStreams::writeStderr(std::string_view bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Noted for the first text alone; errorsAfterOutput() compares it with the final count.
    if (errors_.empty()) firstErrorAt_ = outputBytes_;
    errors_.append(bytes);
}

// No mutex guards these members, so set them before another thread starts to call takeEvents().
void FakeEvents::interruptWhen(std::function<bool()> when, int status) {
    interruptWhen_ = std::move(when);
    interruptStatus_ = status;
}

TerminalEvents FakeEvents::takeEvents() {
    TerminalEvents events;
    // Once `when` has been true it is not asked again, and the status is reported on every later
    // call. An empty function is skipped because calling it would throw. handling_ is kept as it
    // stood at that moment.
    if (!interrupted_ && interruptWhen_ && interruptWhen_()) {
        interrupted_ = true;
        handlingAtInterrupt_ = handling_;
    }
    if (interrupted_) events.interruptStatus = interruptStatus_;
    return events;
}

std::vector<std::string> FakeDelivery::restores() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return restores_;
}

void FakeDelivery::setRestore(std::string_view bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    restores_.emplace_back(bytes);
}

std::thread FakeDelivery::startThread(std::function<void()> body) {
    // std::thread reports the same error when the system cannot start a thread, so callers go
    // through their real fallback.
    if (noThreads) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    return std::thread(std::move(body));
}

std::vector<std::size_t> FakeOutputQueue::discards() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return discards_;
}

bool FakeOutputQueue::discard() {
    if (!discardable) return false;
    // Read before the lock below, so this mutex is not held while the streams' mutex is taken. The
    // number records how many writes had been taken at the discard.
    const std::size_t taken = streams_.writes().size();
    const std::lock_guard<std::mutex> lock(mutex_);
    discards_.push_back(taken);
    return true;
}

std::string FakeCellConsole::shownCells() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return shownCells_;
}

std::vector<std::uint8_t> FakeCellConsole::shownAttributes() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return shownAttributes_;
}

// The copies are built outside the lock and swapped in together. The log entry comes last, so
// whoever sees it finds these cells or newer ones.
void FakeCellConsole::showCells(std::span<const ConsoleCell> cells) {
    std::string text;
    std::vector<std::uint8_t> attributes;
    for (const ConsoleCell& cell : cells) {
        text += static_cast<char>(cell.character);
        attributes.push_back(cell.attribute);
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        shownCells_ = std::move(text);
        shownAttributes_ = std::move(attributes);
    }
    log_.add("cells");
}

// Leaves just a log entry: row 5, column 10 and attribute 7 give "cursor 5,10 in 7".
void FakeCellConsole::placeCursor(CellPlace at, std::uint8_t attribute) {
    log_.add("cursor " + std::to_string(at.row) + "," + std::to_string(at.column) + " in " +
             std::to_string(attribute));
}

Terminal FakeTerminal::terminal() {
    // Set anew on each call, so cellsOnly and hasQueue have to be chosen before terminal() is
    // called.
    streams.logTo(cellsOnly ? &consoleLog : nullptr);
    return Terminal{streams,
                    events,
                    live,
                    delivery,
                    hasQueue ? &queue : nullptr,
                    cellsOnly ? &cells : nullptr,
                    colour,
                    [this] { return now += tick; }};
}

}  // namespace quenlo::test
