# shellcheck shell=bash
# Building the libretro cores of scripts/libretro (every target). Sourced, from the project's top
# folder, by scripts that run with "set -euo pipefail" and hold build/libretro.lock (the build
# folders are shared).
#   libretro_build_core TARGET
#                          configures build/libretro-TARGET (CMakePresets.json's libretro-TARGET:
#                          linux-x86_64, linux-aarch64, linux-armhf, windows-x86_64) and builds the
#                          core there, stripped, with the licence of the font it has built in
#                          beside that font (common.sh's font_licence)
#   libretro_linux_core ARCH
#                          the Debian 11 sysroot for ARCH (aarch64, armhf or x86_64) and the core
#                          built against it in build/libretro-linux-ARCH; leaves bundle_arch's
#                          variables (debian_arch, triple, sysroot) set for ARCH
#   libretro_kodi_pictures FOLDER
#                          the Kodi add-on's FOLDER/icon.png (512 px, black to the edges, as Kodi
#                          shows add-ons' icons on tiles) and FOLDER/screenshot.png (and the cover,
#                          cover.png), drawn by the game's own code on the host (tools/icon,
#                          tools/pictures, built by common.sh's host_tools)

. scripts/lib/bundle.sh

# The test frontend is left to be built when its tests run (tests/libretro/targets_test.sh).
libretro_build_core() {
  cmake --preset "libretro-$1" >/dev/null
  nice cmake --build --preset "libretro-$1" -j"$(nproc)" --target tangleway_libretro game_font
}

# The Linux cores are built as the PortMaster port is, against the port's sysroot with the same
# packages, so that the port's builds and these share it. The preset's CMAKE_CROSSCOMPILING_EMULATOR
# (qemu-user with that sysroot as its library root; none for x86_64) runs the target's test
# frontend on this machine.
libretro_linux_core() {
  bundle_arch "$1"
  scripts/debian-root bullseye "$debian_arch" "$sysroot" "${bundle_sysroot_packages[@]}"
  libretro_build_core "linux-$1"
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
