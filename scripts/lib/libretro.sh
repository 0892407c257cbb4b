# shellcheck shell=bash
# Building the libretro cores of scripts/libretro (every target). Sourced, from the project's top
# folder, by scripts that run with "set -euo pipefail" and hold build/libretro.lock (the build
# folders are shared).
#   libretro_build_core TARGET [CMAKE_ARG...]
#                          configures build/libretro-TARGET with those cache settings and builds
#                          the core there, stripped, with the licence of the font it has built in
#                          beside that font (common.sh's font_licence)
#   libretro_linux_core ARCH [CMAKE_ARG...]
#                          the Debian 11 sysroot for ARCH (aarch64, armhf or x86_64) and the core
#                          built against it in build/libretro-linux-ARCH; leaves bundle_arch's
#                          variables (debian_arch, triple, sysroot) set for ARCH
#   libretro_kodi_pictures FOLDER
#                          the Kodi add-on's FOLDER/icon.png (512 px, black to the edges, as Kodi
#                          shows add-ons' icons on tiles) and FOLDER/screenshot.png (and the cover,
#                          cover.png), drawn by the game's own code on the host (tools/icon,
#                          tools/pictures, built by common.sh's host_tools)

. scripts/lib/bundle.sh

libretro_build_core() {
  local target=$1
  shift
  cmake --no-warn-unused-cli -S . -B "build/libretro-$target" -DTANGLEWAY_PLATFORM=libretro \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_SHARED_LINKER_FLAGS_RELEASE=-s "$@" >/dev/null
  nice cmake --build "build/libretro-$target" -j"$(nproc)" --target tangleway_libretro game_font
}

# The Linux cores are built as the PortMaster port is, against the port's sysroot with the same
# packages, so that the port's builds and these share it. CMAKE_CROSSCOMPILING_EMULATOR runs the
# target's test frontend on this machine.
libretro_linux_core() {
  local arch=$1 emulator
  shift
  bundle_arch "$arch"
  scripts/debian-root bullseye "$debian_arch" "$sysroot" "${bundle_sysroot_packages[@]}"
  case "$arch" in
    aarch64) emulator="qemu-aarch64;-L;$sysroot" ;;
    armhf) emulator="qemu-arm;-L;$sysroot" ;;
    x86_64) emulator="" ;; # this machine runs it as it is
  esac
  libretro_build_core "linux-$arch" -DCMAKE_TOOLCHAIN_FILE=cmake/linux-toolchain.cmake \
    -DTANGLEWAY_LINUX_ARCH="$arch" -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" "$@"
}

libretro_kodi_pictures() {
  local folder
  folder=$(readlink -m "$1")
  host_tools
  mkdir -p "$folder"
  "$host_tools_build/tools/icon/tangleway_icon" --opaque 512 "$folder/icon.png"
  (cd "$host_tools_build" && SDL_VIDEODRIVER=dummy ./tools/pictures/tangleway_pictures \
    "$folder/screenshot.png" "$folder/cover.png")
}
