// SPDX-License-Identifier: MIT
// The key wait after a fallback report: a short pause, the keys typed ahead thrown away, then
// one fresh key press read from the console, not echoed; one byte of any other input.
#pragma once

#include "host/windows/console.h"

namespace quenlo {

void waitForConsoleKey(Console& c);

}  // namespace quenlo
