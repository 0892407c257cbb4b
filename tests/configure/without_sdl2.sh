#!/usr/bin/env bash
# A plain configure on a machine without SDL2's development files: it must succeed, leave the
# virtual-pad and present tests out and say so. SDL2's pkg-config file is hidden from a fresh configure by a
# pkg-config folder holding every other .pc file of the system.
# Usage: without_sdl2.sh SOURCE_DIR
set -euo pipefail
source_dir=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "configure_without_sdl2: $*" >&2; exit 1; }

mkdir "$work/pkgconfig"
found_sdl2=0
for folder in $(pkg-config --variable pc_path pkg-config | tr ':' ' '); do
  [ -d "$folder" ] || continue
  for pc in "$folder"/*.pc; do
    [ -e "$pc" ] || continue
    name=$(basename "$pc")
    if [ "$name" = sdl2.pc ]; then found_sdl2=1; continue; fi
    [ -e "$work/pkgconfig/$name" ] || ln -s "$pc" "$work/pkgconfig/$name"
  done
done
[ "$found_sdl2" -eq 1 ] || echo "configure_without_sdl2: SDL2's sdl2.pc is not installed here anyway"
PKG_CONFIG_LIBDIR="$work/pkgconfig" pkg-config --exists sdl2 && fail "sdl2 is still visible to pkg-config"

if ! PKG_CONFIG_LIBDIR="$work/pkgconfig" cmake -S "$source_dir" -B "$work/build" -DTANGLEWAY_WEB_TESTS=OFF \
    >"$work/configure.log" 2>&1; then
  cat "$work/configure.log" >&2
  fail "the configure failed without SDL2's development files"
fi
if grep -q 'sdl12-compat from' "$work/configure.log"; then
  grep -q '^-- gamepad_test and present_test left out: SDL2.s development files' "$work/configure.log" ||
    fail "no status line says the pad and present tests are left out: $(cat "$work/configure.log")"
  (cd "$work/build" && ctest -N) | grep -qE 'gamepad_test|present_test' && fail "gamepad_test or present_test is still among the tests"
fi
echo "configure_without_sdl2: configured without SDL2's development files; the pad and present tests are left out"
