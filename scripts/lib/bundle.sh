# Builds that bring their own libraries and run on any glibc from 2.30 on: the PortMaster port
# (scripts/portmaster) and the Linux desktop tarball (scripts/linux). Sourced, from the project's
# top folder, by scripts that run with "set -euo pipefail".
#   bundle_roots ARCH                 Debian 11 sysroot and Debian 12 sdl12-compat for ARCH
#   bundle_build PRESET               the game, stripped, cross-built against that sysroot in
#                                     build/PRESET (CMakePresets.json's portmaster-ARCH, linux-x86_64)
#   bundle_needed ELF LIBS ARCH       every library ELF leads to that no system gives, into LIBS
#   bundle_write_licences FOLDER FONT_LICENCE
#                                     the game's, the font's and each bundled component's licence
# Paths in the licences are given from $bundle_top, which the caller sets to the folder it ships.

# What every system gives (the C library, libstdc++, libgcc, zlib, SDL2): never bundled.
bundle_system_libraries=(libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 librt.so.1 libresolv.so.2
  ld-linux-aarch64.so.1 ld-linux-armhf.so.3 ld-linux-x86-64.so.2 libstdc++.so.6 libgcc_s.so.1 libz.so.1
  libSDL2-2.0.so.0)

# The SDL 1.2 headers and add-ons (with what they need) on Debian 11's C library and GCC 10's
# libstdc++, to build against and to bundle from; the -dev packages without their own -dev needs.
# libgtest-dev is GoogleTest built for the target, which the libretro cores' test frontend links
# (tests/libretro/CMakeLists.txt), so that no build compiles GoogleTest's sources again, and
# libgmock-dev the rest of what GoogleTest's CMake package names; nothing the port or the tarball
# bundles needs them.
bundle_sysroot_packages=(libsdl1.2debian libsdl-ttf2.0-0 libsdl-image1.2 libstdc++6
  --only libsdl1.2-dev libsdl-ttf2.0-dev libsdl-image1.2-dev libc6-dev libstdc++-10-dev libgcc-10-dev linux-libc-dev
  libgtest-dev libgmock-dev)

# One licence per component (a Debian source package): bundle_covers[source] holds the lines
# saying which files it covers from which package version, bundle_copyright[source] the package's
# copyright file, which every architecture's package must share.
declare -A bundle_covers=() bundle_copyright=()
bundle_top=

# The Debian architecture, multiarch triple, sysroot and sdl12-compat root of ARCH (aarch64,
# armhf or x86_64), in debian_arch, triple, sysroot and compat.
bundle_arch() {
  case "$1" in
    aarch64) debian_arch=arm64 triple=aarch64-linux-gnu ;;
    armhf) debian_arch=armhf triple=arm-linux-gnueabihf ;;
    x86_64) debian_arch=amd64 triple=x86_64-linux-gnu ;;
    *) echo "bundle: unknown architecture '$1' (aarch64, armhf or x86_64)" >&2; exit 2 ;;
  esac
  sysroot=$PWD/build/portmaster-sysroot-$1
  compat=$PWD/build/portmaster-compat-$1
}

bundle_roots() {
  bundle_arch "$1"
  scripts/debian-root bullseye "$debian_arch" "$sysroot" "${bundle_sysroot_packages[@]}"
  scripts/debian-root bookworm "$debian_arch" "$compat" --only libsdl1.2-compat
}

# Builds the game of PRESET (build/PRESET/tangleway, its architecture and platform the preset's):
# clang and lld against the sysroot, stripped, without tests (they run on the host and armel builds).
bundle_build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j"$(nproc)"
}

# Copies one library into LIBS under the name it is needed by, noting its package, version and
# copyright file for its component's licence: NAME ROOT LIBS RELEASE.
bundle_library() {
  local name=$1 root=$2 libs=$3 release=$4 dir file package version source
  file=""
  for dir in "$root/usr/lib/$triple/sdl12-compat" "$root/lib/$triple" "$root/usr/lib/$triple"; do
    if [ -e "$dir/$name" ]; then file=$(readlink -f "$dir/$name"); break; fi
  done
  [ -n "$file" ] || { echo "bundle: $name is needed but not in $root" >&2; exit 1; }
  package=$(awk -v path="/${file#"$root"/}" '$2 == path { print $1; exit }' "$root/.debian-root-files")
  [ -n "$package" ] || { echo "bundle: no package of $root holds $file" >&2; exit 1; }
  read -r version source < <(awk -v p="$package" '$1 == p { print $2, $3 }' "$root/.debian-root-packages")
  install -m 644 "$file" "$libs/$name"
  if [ -z "${bundle_copyright[$source]:-}" ]; then
    bundle_copyright[$source]=$root/usr/share/doc/$package/copyright
  elif ! cmp -s "${bundle_copyright[$source]}" "$root/usr/share/doc/$package/copyright"; then
    echo "bundle: $package's copyright file differs between architectures" >&2; exit 1
  fi
  bundle_covers[$source]+="  ${libs#"$bundle_top"/}/$name: $release's $package $version"$'\n'
}

# The libraries ELF needs, by their NEEDED names, and what those need in turn: sdl12-compat from
# Debian 12 as libSDL-1.2.so.0 (made to load on older glibc), everything else from the sysroot.
bundle_needed() {
  local elf=$1 libs=$2 pending name
  bundle_arch "$3"
  mkdir -p "$libs"
  pending=("$elf")
  while [ ${#pending[@]} -gt 0 ]; do
    elf=${pending[0]}
    pending=("${pending[@]:1}")
    for name in $(readelf -dW "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'); do
      [[ " ${bundle_system_libraries[*]} " == *" $name "* ]] && continue
      [ -e "$libs/$name" ] && continue
      if [ "$name" = libSDL-1.2.so.0 ]; then
        bundle_library "$name" "$compat" "$libs" "Debian 12"
        scripts/elf-dl-baseline "$libs/$name" "$sysroot/lib/$triple/libdl.so.2"
      else
        bundle_library "$name" "$sysroot" "$libs" "Debian 11"
      fi
      pending+=("$libs/$name")
    done
  done
}

# Writes FOLDER/LICENSE.<component>.txt: the game's (LICENSE), its font's (FONT_LICENCE, the
# licence of Debian's fonts-proggy as the build places it beside the font) and each bundled
# component's, with what it covers.
bundle_write_licences() {
  local folder=$1 font_licence=$2 source
  mkdir -p "$folder"
  install -m 644 LICENSE "$folder/LICENSE.tangleway.txt"
  {
    echo "fonts/visitor2.ttf is ProggyTiny.ttf by Tristan Grimmer, from Debian 12's fonts-proggy" \
      "$(dpkg-query -W -f '${Version}' fonts-proggy). Debian's copyright file of that package follows."
    echo
    cat "$font_licence"
  } >"$folder/LICENSE.proggytiny.txt"
  for source in "${!bundle_covers[@]}"; do
    {
      echo "What this licence covers, as bundled from Debian's packages:"
      printf '%s' "${bundle_covers[$source]}"
      echo
      echo "Debian's copyright file of $source follows."
      echo
      cat "${bundle_copyright[$source]}"
    } >"$folder/LICENSE.$source.txt"
  done
  chmod 644 "$folder"/LICENSE.*.txt
}
