# SPDX-License-Identifier: MIT
# Cross build for 64-bit ARM Linux (arm64: a Raspberry Pi 3, 4 or 5 with a 64-bit system) with
# g++-aarch64-linux-gnu; the arm64 preset runs the tests under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUENLO_CROSS_TRIPLET aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
