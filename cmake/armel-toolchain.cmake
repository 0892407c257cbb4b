# Cross-compiling for 32-bit ARM Linux (Debian's armel: ARMv5TE, soft float) with Debian's
# arm-linux-gnueabi toolchain, against a sysroot made by scripts/armel-sysroot.
# Tests run under qemu-arm with the sysroot as its library root.
#
# For another device, point CMAKE_C_COMPILER / CMAKE_CXX_COMPILER at its own compiler and
# TANGLEWAY_SYSROOT at a folder holding its libraries and SDL's -dev files.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(TANGLEWAY_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build/armel-sysroot" CACHE PATH "ARM sysroot (scripts/armel-sysroot makes it)")
set(tangleway_triple arm-linux-gnueabi)
include(${CMAKE_CURRENT_LIST_DIR}/sysroot.cmake)

set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L "${TANGLEWAY_SYSROOT}")

# The GP2X's own controls and screen, not the desktop's.
set(TANGLEWAY_PLATFORM gp2x CACHE STRING "Platform layer: desktop, gp2x, portmaster, web or libretro")
