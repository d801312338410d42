// SPDX-License-Identifier: MIT
#include "host/posix/handler_state.h"

namespace quenlo {

// Defines the constant-initialised state the handlers share, and picks the system's calls while
// none are stored.
constinit HandlerState handlerState;

const PosixCalls& handlerCalls() {
    const PosixCalls* calls = handlerState.calls.load();
    return calls != nullptr ? *calls : systemCalls();
}

}  // namespace quenlo
