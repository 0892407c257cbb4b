#!/usr/bin/env bash
# The cores of dist/libretro/ in the project's own test frontend (core_test), each on its target:
# linux-x86_64 on this machine, linux-aarch64 and linux-armhf under qemu-user with their Debian 11
# sysroot as library root, windows-x86_64 under Debian's Wine. The frontend is built for the
# target in build/libretro-<target>, which scripts/libretro configured (with the target's
# CMAKE_CROSSCOMPILING_EMULATOR), and loads the shipped core by its path. The menu's and levels'
# first frames go to build/libretro-frames/<target>/ (NAME-SECOND.ppm), and tests/libretro/compare.sh
# checks them against the desktop's frames of those seconds, drawn by HOST_BUILD (the host's
# desktop build, e.g. build/check): every target makes the same mazes as the desktop.
# Usage: tests/libretro/targets_test.sh HOST_BUILD [TARGET...]
#        (default: all four targets; run scripts/libretro first)
set -euo pipefail
cd "$(dirname "$0")/../.."
[ $# -ge 1 ] || { sed -n '/^# Usage:/,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }
host=$1
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(linux-x86_64 linux-aarch64 linux-armhf windows-x86_64)

failed=()
for target in "${targets[@]}"; do
  build=build/libretro-$target
  case "$target" in
    linux-*) core=dist/libretro/$target/tangleway_libretro.so program=$build/tests/libretro/core_test ;;
    windows-*) core=dist/libretro/$target/tangleway_libretro.dll program=$build/tests/libretro/core_test.exe ;;
    *) echo "targets: unknown target '$target' (linux-x86_64, linux-aarch64, linux-armhf or windows-x86_64)" >&2; exit 2 ;;
  esac
  if [ ! -f "$core" ] || [ ! -f "$build/CMakeCache.txt" ]; then
    echo "targets: $core or $build is missing: run scripts/libretro first" >&2
    exit 1
  fi
  nice cmake --build --preset "libretro-$target" -j"$(nproc)" --target core_test >/dev/null
  # How the build runs the target's programs here: nothing for this machine's, else qemu-user or Wine.
  emulator=()
  IFS=';' read -r -a emulator <<<"$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$build/CMakeCache.txt")"
  frames=build/libretro-frames/$target
  rm -rf "$frames"
  mkdir -p "$frames"
  echo "-- $target: core_test ${emulator[*]:+under ${emulator[0]##*/} }with $core"
  start=$EPOCHREALTIME
  if ! ${emulator[@]+"${emulator[@]}"} "$program" "$PWD/$core" "$PWD/$frames" --gtest_brief=1 --gtest_shuffle; then
    failed+=("$target")
    continue
  fi
  printf -- '-- %s: passed in %.1f s\n' "$target" "$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')"
  # The mazes the core made on this target, against the desktop's of the same seconds.
  bash tests/libretro/compare.sh "$frames" "$host" || failed+=("$target (frames)")
done
# Wine's server for the prefix goes with the last program: the run ends with it.
if [ -d build/wine ]; then WINEPREFIX=$PWD/build/wine /usr/lib/wine/wineserver -w || true; fi

if [ ${#failed[@]} -gt 0 ]; then
  echo "targets: FAILED on ${failed[*]}" >&2
  exit 1
fi
echo "targets: the cores pass on ${targets[*]}"
