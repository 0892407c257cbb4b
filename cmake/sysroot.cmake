# Included by the ARM toolchain files once they have set TANGLEWAY_SYSROOT and tangleway_triple
# (the target's multiarch name): headers, libraries and .pc files come from the sysroot only,
# programs (pkg-config, qemu) from the host.

get_filename_component(TANGLEWAY_SYSROOT "${TANGLEWAY_SYSROOT}" ABSOLUTE)
set(CMAKE_SYSROOT "${TANGLEWAY_SYSROOT}")

set(CMAKE_FIND_ROOT_PATH "${TANGLEWAY_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the sysroot's .pc files and prefixes their paths with it; never the host's.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${TANGLEWAY_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR} "${TANGLEWAY_SYSROOT}/usr/lib/${tangleway_triple}/pkgconfig:${TANGLEWAY_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
