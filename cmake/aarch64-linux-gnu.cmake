# SPDX-License-Identifier: MIT
# Cross build for 64-bit ARM Linux (arm64: a Raspberry Pi 3, 4 or 5 with a 64-bit system) with
# Debian's cross compilers (g++-aarch64-linux-gnu). The programs it builds run here under
# qemu-user: the arm64 preset names qemu-aarch64 as the emulator of the tests.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(QUENLO_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${QUENLO_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUENLO_CROSS_TRIPLET}-g++)

# Libraries and headers come from the cross sysroot only; programs (the build tools) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${QUENLO_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
