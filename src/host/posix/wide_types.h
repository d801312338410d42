// SPDX-License-Identifier: MIT
// The host works with 64-bit file offsets, inode numbers and times on every POSIX system. A
// 32-bit system (armhf) gives them only when asked, and the build asks (_FILE_OFFSET_BITS=64,
// _TIME_BITS=64): without them a directory read, a stat or a read fails with EOVERFLOW on a
// directory offset, an inode number or a size past 2^31, and a name is then "not found". A
// build that lost the definitions stops here rather than making such a program.
#pragma once

#include <sys/types.h>

static_assert(sizeof(off_t) >= 8,
              "off_t is narrower than 64 bits: build with -D_FILE_OFFSET_BITS=64");
static_assert(sizeof(ino_t) >= 8,
              "ino_t is narrower than 64 bits: build with -D_FILE_OFFSET_BITS=64");
static_assert(sizeof(time_t) >= 8, "time_t is narrower than 64 bits: build with -D_TIME_BITS=64");
