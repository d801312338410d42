# SPDX-License-Identifier: MIT
# Cross build for 32-bit ARM Linux (armhf: ARMv7 with hardware floating point, as on a Raspberry
# Pi 2, 3 or Zero 2 with a 32-bit system) with g++-arm-linux-gnueabihf; the armhf preset runs
# the tests under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(QUENLO_CROSS_TRIPLET arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
