# SPDX-License-Identifier: MIT
# Cross build for 32-bit Windows (g++-mingw-w64-i686-posix), for the boards kept on a 32-bit
# Windows to run their DOS programs.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(QUENLO_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
