// SPDX-License-Identifier: MIT
// How the host's error numbers map onto the failure conditions the program tells apart.
#pragma once

#include "host/file_system.h"

namespace quenlo {

HostFailure failureFromErrno(int error);

// The error numbers of a medium or device that is full (a quota, the file size limit too).
bool isFullDeviceError(int error);

// The condition of `error` with the host's text for it.
HostStatus statusFromErrno(int error);

}  // namespace quenlo
