// SPDX-License-Identifier: MIT
// A data file that a whole run cannot get past until the test lets it: N.dat made a FIFO whose
// reading end the test holds, with less room than the data file's lines take. The run opens
// it, writes into it until it is full and waits there, in the middle of that record's pass,
// until the test reads. A test that interrupts, stops or resizes a run at a given point of its
// walk holds it there, and knows where the run stands when it acts.
//
// The data files of a held run must be longer than kHeldFileRoom: the configuration's lines
// make them so. POSIX only (a FIFO, the room of a pipe).
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace quenlo::test {

// The bytes a held data file takes before the run that writes it waits.
inline constexpr std::size_t kHeldFileRoom = 4096;

class HeldDataFile {
  public:
    // `path` made a FIFO (in place of a file there, which comes back if the run never reaches
    // it) and opened for reading with kHeldFileRoom bytes of room.
    explicit HeldDataFile(std::string path);
    // A file the run never reached is put back as it was; the run must have ended.
    ~HeldDataFile();
    HeldDataFile(const HeldDataFile&) = delete;
    HeldDataFile& operator=(const HeldDataFile&) = delete;

    // Whether the run has written into the file: it then stands in that record's pass and
    // cannot finish it before release. Waits at most `limit` for it.
    bool reached(std::chrono::milliseconds limit = std::chrono::milliseconds(0)) const;
    // Lets the run go on once it has reached the file: reads what it writes until it closes the
    // file, and leaves a regular file with those bytes in the FIFO's place, to be checked as any
    // data file. False when the run did not come, or did not close the file, within `limit`.
    bool release(std::chrono::milliseconds limit);

  private:
    std::string path_;
    int fd_ = -1;
    bool released_ = false;
    std::optional<std::string> before_;  // the file the FIFO took the place of
};

}  // namespace quenlo::test
