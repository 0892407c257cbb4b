#!/usr/bin/env bash
# The Linux desktop tarball as a player meets it. First read without running: every ELF file
# needs at most GLIBC_2.30 and every library needed is bundled or one a system gives. Then it is
# unpacked into PCs' systems, Debian 11 and Debian 12 amd64 roots with SDL2 (and Mesa), and its
# start script run inside each (chrooted in a user namespace: no root needed) under Xvfb with a
# window manager: the game must load its own sdl12-compat over the root's SDL2 and C library, its
# window open at 3x on a 1280 x 1024 screen in uniform 3 x 3 blocks, the demo maze the one the
# host's game draws for its second; F11 must show it at 4x centred on black and back; EXIT must
# end it with status 0 and the game's trace. In a Debian 12 root without SDL2 the start script
# must say which package to install on Debian and Ubuntu, Fedora and Arch, and exit 1; with an
# SDL2 older than 2.0.14 (Ubuntu 20.04's 2.0.10), which version it found and which it needs, and
# exit 1 before the game starts. Debian 11's 2.0.14 is the oldest SDL2 it plays on here.
# Usage: tests/linux/tarball_test.sh [HOST_BUILD]
#   after scripts/linux built dist/tangleway-<version>-linux-x86_64.tar.gz; HOST_BUILD (default
#   build/check) is the host build that draws the model frames.
set -euo pipefail
cd "$(dirname "$0")/../.."
host_build=$(readlink -m "${1:-build/check}")
. scripts/lib/common.sh
name=tangleway-$(project_version)-linux-x86_64
tarball=$PWD/dist/$name.tar.gz
scripts/install-deps test devices
. tests/support/x11.sh
[ -f "$tarball" ] || fail "$tarball is missing (bash scripts/linux builds it)"

launcher_pid=
trap '[ -z "$launcher_pid" ] || kill -- "-$launcher_pid" 2>/dev/null || true; e2e_cleanup' EXIT
# What every system gives: the C library, libstdc++, libgcc, zlib and SDL2.
system_libraries=" libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 librt.so.1 ld-linux-x86-64.so.2 libstdc++.so.6 libgcc_s.so.1 libz.so.1 libSDL2-2.0.so.0 "

# Read without running it.
mkdir -p "$work/read"
tar -xzf "$tarball" -C "$work/read"
folder=$work/read/$name
for entry in tangleway tangleway.x86_64; do
  [ -x "$folder/$entry" ] || fail "$name/$entry is missing or not executable"
done
for entry in fonts/visitor2.ttf README.md; do
  [ -s "$folder/$entry" ] || fail "$name/$entry is missing or empty"
done
cmp -s LICENSE "$folder/licenses/LICENSE.tangleway.txt" || fail "$name/licenses/LICENSE.tangleway.txt is not the game's LICENSE"
for file in "$folder/tangleway.x86_64" "$folder"/libs/*; do
  readelf -hW "$file" | grep -q 'Machine: *Advanced Micro Devices X86-64' || fail "${file#"$work/read/"} is not an x86-64 ELF file"
  newest=$(readelf -VW "$file" | sed -n 's/.*Name: GLIBC_\([0-9.]*\).*/\1/p' | sort -V | tail -n 1)
  [ "$(printf '%s\n2.30\n' "$newest" | sort -V | tail -n 1)" = 2.30 ] || fail "${file#"$work/read/"} needs GLIBC_$newest, newer than 2.30"
  for needed in $(readelf -dW "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'); do
    [[ "$system_libraries" == *" $needed "* ]] || [ -f "$folder/libs/$needed" ] ||
      fail "${file#"$work/read/"} needs $needed, neither a system's nor bundled"
  done
  [[ "$system_libraries" != *" ${file##*/} "* ]] || fail "${file#"$work/read/"}: a library every system gives is bundled"
done
echo "tarball_test: every ELF file needs at most GLIBC_2.30 and only what is bundled or a system's"

cmake --build "$host_build" -j"$(nproc)" --target desktop_frames >"$work/host-build.log" 2>&1 ||
  fail "cannot build desktop_frames in $host_build: $(tail -n 20 "$work/host-build.log")"

# Unpacks the tarball into a folder of its own for ROOT and starts its script there, in the root,
# from elsewhere, as a desktop starts a program; output in $run/out.txt and $run/err.txt.
start_in_root() {
  root=$PWD/build/devices/$1
  run=$work/$1
  mkdir -p "$run/home"
  tar -xzf "$tarball" -C "$run"
  local display=()
  if [ -n "${DISPLAY:-}" ]; then
    standin_xauthority "$run"
    display=(DISPLAY="$DISPLAY" XAUTHORITY=/standin/Xauthority)
  fi
  (cd "$run" && run_in_root --session "$root" "$run" /usr/bin/env -i HOME=/standin/home PATH=/usr/bin:/bin \
    "${display[@]}" "/standin/$name/tangleway") >"$run/out.txt" 2>"$run/err.txt" &
  launcher_pid=$!
}

# Waits for the started script to end; its status in start_status. NAME says which in a failure.
wait_for_script_end() {
  start_status=0
  poll process_gone "$launcher_pid" || fail "$1: the game is still running $e2e_deadline s on"
  wait "$launcher_pid" || start_status=$?
  launcher_pid=
}

# The whole window equals the game's screen enlarged FACTOR times by pixel replication.
expect_blocks() {
  [ -f "$work/$1.png" ] || fail "the $1 window is not a whole multiple of 320 x 240"
  convert "$work/$1.png" -scale "$(($2 * 100))%" "$work/$1-replicated.png"
  [ "$(differing_pixels "$work/$1-window.png" "$work/$1-replicated.png")" = 0 ] ||
    fail "the $1 window is not the game's screen in uniform ${2}x$2 blocks"
}

# Plays the tarball in a PC's root: SUITE.
play_in() {
  local suite=$1 first_second second maps
  start_xvfb 1280x1024
  start_wm
  first_second=$(date +%s)
  start_in_root "$suite-amd64"
  poll game_started "$run/out.txt" "$launcher_pid" ||
    fail "$suite: the game did not start within $e2e_deadline s: $(cat "$run/out.txt" "$run/err.txt")"
  find_window
  game_pid=$(xdotool getwindowpid "$window") || fail "$suite: the game's window gives no process id"

  # Its own sdl12-compat over the root's SDL2 and C library (the folder is seen where it is mounted).
  maps=$(cat "/proc/$game_pid/maps")
  grep -q " $root/standin/$name/libs/libSDL-1\.2\.so\.0" <<<"$maps" || fail "$suite: the game did not load the tarball's sdl12-compat"
  grep -q " $root/usr/lib/x86_64-linux-gnu/libSDL2-2\.0\.so" <<<"$maps" || fail "$suite: the game did not load the root's SDL2"
  grep -q " $root/.*/libc\.so\.6\| $root/.*/libc-2\.[0-9]*\.so" <<<"$maps" || fail "$suite: the game did not run on the root's C library"

  focus_window 480 360
  expect_window 960 720
  wait_for_shot "menu-$suite" "$suite: the menu" shows_menu "menu-$suite" 0
  expect_blocks "menu-$suite" 3
  second=$(demo_maze_second "$work/menu-$suite.png" "$first_second" "$(date +%s)" "$host_build")

  tap F11
  expect_window 1280 1024
  convert "$work/menu-$suite.png" -scale 400% -background black -gravity center -extent 1280x1024 "$work/fullscreen-expected.png"
  poll shot_shows "fullscreen-$suite" same_picture "$work/fullscreen-$suite-window.png" "$work/fullscreen-expected.png" ||
    fail "$suite: after F11, $(differing_pixels "$work/fullscreen-$suite-window.png" "$work/fullscreen-expected.png") pixels differ from the menu at 4x centred on black"
  tap F11
  expect_window 960 720

  tap Up # up from FACILE wraps to EXIT
  wait_for_shot "menu-$suite" "$suite: the highlight on EXIT" shows_menu "menu-$suite" 7
  tap z
  wait_for_script_end "$suite"
  game_pid=
  [ "$start_status" = 0 ] || fail "$suite: the game ended with status $start_status: $(cat "$run/err.txt")"
  [ "$(cat "$run/out.txt")" = $'CGameEngine Init\nCMenuState Cleanup\nCGameEngine Cleanup' ] ||
    fail "$suite: the game's trace was: $(cat "$run/out.txt")"
  stop_xvfb
  echo "tarball_test: Debian $suite amd64: a 3x window, the demo maze of second $second, 4x fullscreen, EXIT with status 0"
}

pc_root bullseye build/devices/bullseye-amd64
pc_root bookworm build/devices/bookworm-amd64
pc_root bookworm build/devices/bookworm-amd64-nosdl2 no-sdl2
play_in bullseye
play_in bookworm

# Without SDL2: what to install, and status 1.
start_in_root bookworm-amd64-nosdl2
wait_for_script_end "without SDL2"
[ "$start_status" = 1 ] || fail "without SDL2 the start script exited with status $start_status, not 1: $(cat "$run/err.txt")"
for install in "apt install libsdl2-2.0-0" "dnf install SDL2" "pacman -S sdl2"; do
  grep -qF "$install" "$run/err.txt" || fail "without SDL2 the start script does not say \"$install\": $(cat "$run/err.txt")"
done
echo "tarball_test: without SDL2: status 1, $(head -n 1 "$run/err.txt")"

# SDL2 2.0.10, as Ubuntu 20.04 installs it: the library file libSDL2-2.0.so.0.10.0 (its name
# carries the version) and ldconfig's link and cache entry libSDL2-2.0.so.0. No Debian archive in
# reach has an SDL2 that old, so a stand-in takes its place: an x86_64 library of that name and
# SONAME whose SDL_GetVersion reports 2.0.10, in a copy of the root without SDL2 (hard links:
# nothing of that root changes).
old_root=build/devices/bookworm-amd64-oldsdl2
rm -rf "$old_root"
cp -al build/devices/bookworm-amd64-nosdl2 "$old_root"
cc -shared -fPIC -Wl,-soname,libSDL2-2.0.so.0 -o "$old_root/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0.10.0" tests/linux/sdl2-2.0.10.c
mkdir -p "$work/ldconfig"
run_in_root "$PWD/$old_root" "$work/ldconfig" /sbin/ldconfig || fail "ldconfig failed in the root with SDL2 2.0.10"
start_in_root bookworm-amd64-oldsdl2
wait_for_script_end "with SDL2 2.0.10"
[ "$start_status" = 1 ] || fail "with SDL2 2.0.10 the start script exited with status $start_status, not 1: $(cat "$run/err.txt")"
grep -q "^tangleway: this system's SDL2 is 2\.0\.10 (/.*/libSDL2-2\.0\.so\.0), too old: TANGLEWAY needs SDL2 2\.0\.14 or newer" "$run/err.txt" ||
  fail "with SDL2 2.0.10 the start script does not say which SDL2 it found and which it needs: $(cat "$run/err.txt")"
[ ! -s "$run/out.txt" ] || fail "with SDL2 2.0.10 the game started: $(cat "$run/out.txt")"
rm -rf "$old_root"
echo "tarball_test: with SDL2 2.0.10: status 1, $(head -n 1 "$run/err.txt")"
