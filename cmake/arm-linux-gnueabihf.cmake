# SPDX-License-Identifier: MIT
# Cross build for 32-bit ARM Linux (armhf: ARMv7 with hardware floating point, as on a Raspberry
# Pi 2, 3 or Zero 2 with a 32-bit system) with Debian's cross compilers
# (g++-arm-linux-gnueabihf). The programs it builds run here under qemu-user: the armhf preset
# names qemu-arm as the emulator of the tests.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(QUENLO_CROSS_TRIPLET arm-linux-gnueabihf)
set(CMAKE_C_COMPILER ${QUENLO_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUENLO_CROSS_TRIPLET}-g++)

# Libraries and headers come from the cross sysroot only; programs (the build tools) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${QUENLO_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
