// SPDX-License-Identifier: MIT
// The terminal of a POSIX run: the objects that play its roles, all on one table of calls.
#pragma once

#include "host/posix/calls.h"
#include "host/posix/live_output.h"
#include "host/posix/signals.h"
#include "host/posix/streams.h"
#include "host/terminal.h"

namespace quenlo {

struct PosixTerminal {
    // `calls` is the system's own table but in tests that script the system's answers.
    explicit PosixTerminal(const PosixCalls& calls = systemCalls())
        : streams(calls), events(calls), live(calls) {}

    // Every role, as a run is given it; colours unless NO_COLOR says otherwise.
    Terminal terminal() {
        return Terminal{streams, events, live, live, &live, nullptr, colourWanted()};
    }

    PosixStreams streams;
    PosixEvents events;
    PosixLiveTerminal live;
};

}  // namespace quenlo
