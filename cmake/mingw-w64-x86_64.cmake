# SPDX-License-Identifier: MIT
# Cross build for 64-bit Windows with Debian's mingw-w64 compilers, POSIX threads variant
# (g++-mingw-w64-x86-64-posix): std::thread and std::mutex need it; GCC 12's win32 variant lacks them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUENLO_MINGW_TRIPLET x86_64-w64-mingw32)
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
