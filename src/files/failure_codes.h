// SPDX-License-Identifier: MIT
// The code each failure condition of the host raises in each file operation.
#pragma once

#include "base/error.h"
#include "host/file_system.h"

namespace quenlo {

// The operations a failure can come from, for the code it raises.
enum class FileOperation { OpenInput, OpenOutput, OpenRandom, Read, Store, Close, Lock };

// The code a host failure raises in an operation.
ErrorCode failureCode(FileOperation operation, HostFailure failure);

}  // namespace quenlo
