# SPDX-License-Identifier: MIT
# Cross build for another processor's Linux with Debian's cross compilers. Included by the
# toolchain file of each kind, which sets CMAKE_SYSTEM_PROCESSOR and QUENLO_CROSS_TRIPLET
# first. The programs it builds run here under qemu-user: the kind's preset names the emulator
# of the tests.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${QUENLO_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUENLO_CROSS_TRIPLET}-g++)

# Libraries and headers come from the cross sysroot only; programs (the build tools) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${QUENLO_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
