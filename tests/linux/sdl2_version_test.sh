#!/usr/bin/env bash
# The Linux tarball's SDL2 probe (packaging/linux/sdl2_version.cpp), as its start script runs it:
# on this machine it must print the version pkg-config gives for the system's SDL2 and the library
# the loader opened; given an SDL2 2.0.10 first in LD_LIBRARY_PATH (a stand-in library of that
# SONAME whose SDL_GetVersion reports 2.0.10, tests/linux/sdl2-2.0.10.c), that one; a
# libSDL2-2.0.so.0 without SDL_GetVersion ends it with status 3, saying so.
# Usage: tests/linux/sdl2_version_test.sh path/to/sdl2-version
set -euo pipefail
probe=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "sdl2_version_test: $*" >&2; exit 1; }

answer=$("$probe") || fail "the probe failed on this machine's SDL2"
[ "${answer%% *}" = "$(pkg-config --modversion sdl2)" ] || fail "the probe says '$answer'; pkg-config gives SDL2 $(pkg-config --modversion sdl2)"
[ "$(readlink -f "${answer#* }")" = "$(readlink -f "$(pkg-config --variable=libdir sdl2)/libSDL2-2.0.so.0")" ] ||
  fail "the probe names ${answer#* }, not the system's SDL2"

mkdir "$work/old" "$work/none"
cc -shared -fPIC -Wl,-soname,libSDL2-2.0.so.0 -o "$work/old/libSDL2-2.0.so.0" "$(dirname "$0")/sdl2-2.0.10.c"
answer=$(LD_LIBRARY_PATH=$work/old "$probe") || fail "the probe failed on a stand-in SDL2 2.0.10"
[ "$answer" = "2.0.10 $work/old/libSDL2-2.0.so.0" ] || fail "with SDL2 2.0.10 first in LD_LIBRARY_PATH the probe says '$answer'"

echo 'int SDL_Init(unsigned flags) { return (int)flags; }' >"$work/none.c"
cc -shared -fPIC -Wl,-soname,libSDL2-2.0.so.0 -o "$work/none/libSDL2-2.0.so.0" "$work/none.c"
status=0
LD_LIBRARY_PATH=$work/none "$probe" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 3 ] || fail "a libSDL2-2.0.so.0 without SDL_GetVersion ended the probe with status $status, not 3"
grep -q "no SDL_GetVersion" "$work/err" || fail "without SDL_GetVersion the probe said: $(cat "$work/err")"
echo "sdl2_version_test: SDL2 $(pkg-config --modversion sdl2) here, a stand-in 2.0.10 first in LD_LIBRARY_PATH, one without SDL_GetVersion"
