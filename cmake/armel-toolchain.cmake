# Cross-compiling for 32-bit ARM Linux (Debian's armel: ARMv5TE, soft float) with Debian's
# arm-linux-gnueabi toolchain, against a sysroot made by scripts/armel-sysroot.
# Tests run under qemu-arm with the sysroot as its library root.
#
# For another device, point CMAKE_C_COMPILER / CMAKE_CXX_COMPILER at its own compiler and
# TANGLEWAY_SYSROOT at a folder holding its libraries and SDL's -dev files.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(TANGLEWAY_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build/armel-sysroot" CACHE PATH "ARM sysroot (scripts/armel-sysroot makes it)")
get_filename_component(TANGLEWAY_SYSROOT "${TANGLEWAY_SYSROOT}" ABSOLUTE)
set(CMAKE_SYSROOT "${TANGLEWAY_SYSROOT}")

set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)

# Headers and libraries from the sysroot only; programs (pkg-config, qemu) from the host.
set(CMAKE_FIND_ROOT_PATH "${TANGLEWAY_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the sysroot's .pc files and prefixes their paths with it; never the host's.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${TANGLEWAY_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR} "${TANGLEWAY_SYSROOT}/usr/lib/arm-linux-gnueabi/pkgconfig:${TANGLEWAY_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L "${TANGLEWAY_SYSROOT}")

# The handheld's own controls and screen, not the desktop's.
set(TANGLEWAY_PLATFORM handheld CACHE STRING "Platform layer: desktop or handheld")
