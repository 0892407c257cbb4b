# Building for Linux systems older than this one: the PortMaster port (the default platform),
# the Linux desktop tarball (scripts/linux, -DTANGLEWAY_PLATFORM=desktop) and the libretro cores
# for Linux (scripts/libretro, -DTANGLEWAY_PLATFORM=libretro), with clang and lld against a
# Debian 11 sysroot made by scripts/lib/bundle.sh (glibc 2.31, GCC 10's libstdc++), so that the
# game needs no newer C library or libstdc++ than the systems it runs on.
#   -DTANGLEWAY_LINUX_ARCH=aarch64 (64-bit ARM), armhf (32-bit ARM, hard float) or x86_64
#   -DTANGLEWAY_SYSROOT=folder     (default: build/portmaster-sysroot-<arch>)

set(CMAKE_SYSTEM_NAME Linux)

set(TANGLEWAY_LINUX_ARCH aarch64 CACHE STRING "Target architecture: aarch64, armhf or x86_64")
if(TANGLEWAY_LINUX_ARCH STREQUAL "aarch64")
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
  set(tangleway_triple aarch64-linux-gnu)
elseif(TANGLEWAY_LINUX_ARCH STREQUAL "armhf")
  set(CMAKE_SYSTEM_PROCESSOR arm)
  set(tangleway_triple arm-linux-gnueabihf)
elseif(TANGLEWAY_LINUX_ARCH STREQUAL "x86_64")
  set(CMAKE_SYSTEM_PROCESSOR x86_64)
  set(tangleway_triple x86_64-linux-gnu)
else()
  message(FATAL_ERROR "TANGLEWAY_LINUX_ARCH '${TANGLEWAY_LINUX_ARCH}' is none of aarch64, armhf and x86_64")
endif()
set(CMAKE_LIBRARY_ARCHITECTURE ${tangleway_triple})
# The compiler checks' own small projects read this file again: they build for the same target.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TANGLEWAY_LINUX_ARCH TANGLEWAY_SYSROOT)

set(TANGLEWAY_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build/portmaster-sysroot-${TANGLEWAY_LINUX_ARCH}"
  CACHE PATH "Debian 11 sysroot for the target (scripts/lib/bundle.sh makes it)")
include(${CMAKE_CURRENT_LIST_DIR}/sysroot.cmake)

# clang finds GCC 10's start files, libgcc and libstdc++ in the sysroot; lld links.
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${tangleway_triple})
set(CMAKE_CXX_COMPILER_TARGET ${tangleway_triple})
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld")

# These builds bundle what the game uses, so only that: code it never calls is left out (a
# section for each function and datum, the unused ones dropped), and a library is needed only
# where what is kept calls it. So SDL_image, linked for an image loader the game does not call,
# is neither needed nor bundled.
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--gc-sections -Wl,--as-needed")

# The PortMaster port unless the build names another platform.
set(TANGLEWAY_PLATFORM portmaster CACHE STRING "Platform layer: desktop, gp2x, portmaster, web or libretro")
