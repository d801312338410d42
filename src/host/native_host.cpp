// SPDX-License-Identifier: MIT
// What both platforms' hosts share; each builds its parts in its own host.cpp.
#include "host/native_host.h"

namespace quenlo {

NativeHost::~NativeHost() = default;

Terminal NativeHost::terminal() {
    return Terminal{*streams_, *control_, cells_, colour_};
}

}  // namespace quenlo
