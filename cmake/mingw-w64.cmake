# SPDX-License-Identifier: MIT
# Cross build for Windows with Debian's mingw-w64 compilers, POSIX threads variant: std::thread
# and std::mutex need it; GCC 12's win32 variant lacks them. Included by the toolchain file of
# each kind, which sets CMAKE_SYSTEM_PROCESSOR and QUENLO_MINGW_TRIPLET first.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${QUENLO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUENLO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUENLO_MINGW_TRIPLET}-windres)

# Libraries and headers come from the mingw-w64 sysroot only; programs (the build tools) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${QUENLO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static linking: libstdc++, libgcc and winpthread go into the .exe, so it needs no DLL
# beyond the system's (KERNEL32.dll, msvcrt.dll).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
