// SPDX-License-Identifier: MIT
// What a POSIX process does before anything else.
#pragma once

#include "host/posix/calls.h"

namespace quenlo {

// Opens each of the descriptors 0, 1 and 2 that is closed on /dev/null, so that no file of
// the run takes its number (and a report or a bell meant for standard output never lands in
// a data file). Ignores SIGPIPE and SIGXFSZ, so that a write to a closed pipe or past the file
// size limit fails with its error (and that failure takes its code) instead of ending the
// process.
void preparePosixProcess(const PosixCalls& calls);

}  // namespace quenlo
