#!/usr/bin/env bash
# Installs the PortMaster port as a player would and plays it on three stand-in handhelds: Debian
# roots with what a handheld's system gives (C library, libstdc++, zlib, SDL2 with its X11 back
# end) for arm64 on Debian 11 and 12 and armhf on Debian 11, whose ARM programs qemu-user runs
# through binfmt_misc; a 640x480 Xvfb as the panel; and a PortMaster control folder of stand-ins,
# found through $XDG_DATA_HOME, that record what the launcher calls. On each device the zip is
# unpacked into the ports folder and `bash Tangleway.sh` runs as the frontend starts it. The
# panel must show the game's screen at an exact 2x with the demo maze the host's game draws for
# that second; FACILE is played to the end with keys; EXIT must end the launcher with status 0
# after pm_finish, with the game's trace in log.txt and nothing written outside the port's folder.
# First, without any control folder, the launcher must say what is missing and exit 1.
# Usage: tests/portmaster/device_test.sh [HOST_BUILD]
#   as root (binfmt_misc entries need it), after scripts/portmaster built dist/portmaster/tangleway.zip;
#   HOST_BUILD (default build/check) is the host build that draws the model frames and reads mazes.
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$PWD
host_build=$(readlink -m "${1:-build/check}")
port_zip=$top/dist/portmaster/tangleway.zip
[ "$(id -u)" -eq 0 ] || { echo "device_test.sh: needs root: ARM programs run through binfmt_misc entries, which only root may register" >&2; exit 1; }
scripts/install-deps test devices
. tests/e2e/lib.sh
. tests/portmaster/qemu_binfmt.sh

launcher_pid=
kept=$top/build/device-test-failed
device_cleanup() {
  local status=$?
  # The launcher runs in a session of its own: its group holds the game and its helpers.
  if [ -n "$launcher_pid" ]; then kill -- "-$launcher_pid" 2>/dev/null || true; fi
  binfmt_unregister
  # A failed run keeps its shots, logs and unpacked ports for a look.
  if [ "$status" -ne 0 ] && [ -d "$work" ]; then
    rm -rf "$kept"
    cp -a "$work" "$kept" && echo "device_test: the failed run's files ($work) are kept in $kept" >&2
  fi
  e2e_cleanup
}
trap device_cleanup EXIT

# SUITE, Debian architecture, PortMaster's DEVICE_ARCH, and the XDG_DATA_HOME the frontend has
# ("default": unset, so the launcher must fall back to $HOME/.local/share).
devices=(
  "bullseye arm64 aarch64 own"
  "bookworm arm64 aarch64 default"
  "bullseye armhf armhf own"
)
# The device's controls as PortMaster's get_controls hands them over: one SDL mapping line.
mapping='19000000010000000100000000010000,Stand-in handheld pad,a:b1,b:b0,x:b2,y:b3,back:b8,start:b9,leftshoulder:b4,rightshoulder:b5,dpup:b13,dpdown:b14,dpleft:b15,dpright:b16,leftx:a0,lefty:a1,platform:Linux,'
# FACILE: 11 x 11 squares of 6 pixels from (121, 81).
board=(121 81 6 11 11)
# The game's life-cycle lines for a game that plays one maze and leaves from the menu.
trace=$'CGameEngine Init\nCMenuState Cleanup\nCMenuState Cleanup\nCGameEngine Cleanup'

# The port as scripts/portmaster left it, copied while no build of it runs (it holds that lock).
mkdir -p build
flock -s build/portmaster.lock cp "$port_zip" "$work/tangleway.zip" 2>/dev/null ||
  fail "$port_zip is missing (bash scripts/portmaster builds it)"
port_zip=$work/tangleway.zip

# The devices' roots, and the host's model frames and maze reader.
for device in "${devices[@]}"; do
  read -r suite debarch _ _ <<<"$device"
  scripts/debian-root "$suite" "$debarch" "build/devices/$suite-$debarch" libc6 libstdc++6 zlib1g libsdl2-2.0-0
done
if [ ! -f "$host_build/CMakeCache.txt" ]; then
  cmake -S . -B "$host_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$work/host-build.log" 2>&1 ||
    fail "cannot configure the host build in $host_build: $(tail -n 20 "$work/host-build.log")"
fi
cmake --build "$host_build" -j"$(nproc)" --target desktop_frames maze_route >"$work/host-build.log" 2>&1 ||
  fail "cannot build desktop_frames and maze_route: $(tail -n 20 "$work/host-build.log")"
frames_tool=$host_build/tests/web/desktop_frames
route=$host_build/tests/maze_route

# Waits until the panel stops changing, saves it as $dev/NAME-panel.png, checks that it is a
# 320 x 240 picture doubled (every 2 x 2 block one colour) and saves that picture as $dev/NAME.png.
panel_shot() {
  local before=$dev/settle-before.rgb after=$dev/settle-after.rgb still=0
  import -window root -depth 8 "rgb:$before"
  for _ in $(seq 80); do
    sleep 0.25
    import -window root -depth 8 "rgb:$after"
    if cmp -s "$before" "$after"; then
      still=$((still + 1))
      [ "$still" -lt 2 ] || break
    else
      still=0
      mv "$after" "$before"
    fi
  done
  [ "$still" -ge 2 ] || fail "$name: the panel ($1) was still changing after 20 s"
  convert -size 640x480 -depth 8 "rgb:$after" "$dev/$1-panel.png"
  convert "$dev/$1-panel.png" -sample 320x240 "$dev/$1.png"
  convert "$dev/$1.png" -sample 640x480 "$dev/$1-doubled.png"
  [ "$(differing_pixels "$dev/$1-panel.png" "$dev/$1-doubled.png")" = 0 ] ||
    fail "$name: the panel ($1) is not a 320x240 picture at an exact 2x: $dev/$1-panel.png"
}

# Pixels that are not black in a box of a 320 x 240 shot: SHOT X Y WIDTH HEIGHT.
lit_in() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fill white +opaque black -format '%[fx:int(mean*w*h+0.5)]' info:
}

walk() { for key in $1; do tap "$key" "$step_pause"; done; }

# Files and folders under the given folders, one a line.
file_list() { find "$@" | sort; }

# The value of a variable in the environment the game was started with.
game_env() { tr '\0' '\n' <"/proc/$game_pid/environ" | sed -n "s/^$1=//p"; }

# Writes PortMaster's control folder as a stand-in device has it: control.txt (where the ports
# are, the helpers, get_controls), the firmware's mod file and gptokeyb, each recording its call.
write_control_folder() {
  local control=$1
  mkdir -p "$control"
  cat >"$control/control.txt" <<EOF
# PortMaster's control.txt on a stand-in $name handheld; every helper records its call.
directory="${roms#/}"
ESUDO=""
GPTOKEYB="$control/gptokeyb"
CFW_NAME=StandIn
get_controls() {
  echo get_controls >>"$dev/calls"
  DEVICE_ARCH=$arch
  ANALOGSTICKS=1
  CFW_NAME=StandIn
  DISPLAY_WIDTH=640
  DISPLAY_HEIGHT=480
  sdl_controllerconfig='$mapping'
}
pm_platform_helper() { echo "pm_platform_helper \$*" >>"$dev/calls"; }
pm_finish() {
  if [ ! -s "$dev/game.pid" ]; then
    echo "pm_finish before the game showed its window" >>"$dev/calls"
  elif kill -0 "\$(cat "$dev/game.pid")" 2>/dev/null; then
    echo "pm_finish while the game runs" >>"$dev/calls"
  else
    echo pm_finish >>"$dev/calls"
  fi
}
EOF
  echo "echo mod_StandIn >>\"$dev/calls\"" >"$control/mod_StandIn.txt"
  cat >"$control/gptokeyb" <<EOF
#!/bin/sh
# gptokeyb on a stand-in device: records its arguments, one a line, and ends.
printf '%s\n' "\$@" >"$dev/gptokeyb.args"
EOF
  chmod +x "$control/gptokeyb"
}

# Without PortMaster's control folder the launcher says what it misses and exits 1, writing nothing.
without_control_folder() {
  local folder dev=$work/bare status=0
  for folder in /opt/system/Tools/PortMaster /opt/tools/PortMaster /roms/ports/PortMaster; do
    [ ! -e "$folder" ] || fail "this machine has a PortMaster folder, $folder, which the launcher would use"
  done
  mkdir -p "$dev/home" "$dev/ports"
  unzip -q "$port_zip" -d "$dev/ports"
  file_list "$dev/home" "$dev/ports" >"$dev/before"
  (cd "$dev" && timeout 60 env -i HOME="$dev/home" PATH=/usr/sbin:/usr/bin:/sbin:/bin bash "$dev/ports/Tangleway.sh") \
    >"$dev/out.txt" 2>&1 || status=$?
  [ "$status" -eq 1 ] || fail "without a control folder the launcher exited with status $status, not 1: $(cat "$dev/out.txt")"
  grep -q 'PortMaster' "$dev/out.txt" || fail "without a control folder the launcher did not say what is missing: $(cat "$dev/out.txt")"
  file_list "$dev/home" "$dev/ports" | diff "$dev/before" - >/dev/null ||
    fail "without a control folder the launcher wrote files: $(file_list "$dev/home" "$dev/ports" | diff "$dev/before" -)"
  echo "device_test: without a control folder: status 1, $(head -n 1 "$dev/out.txt")"
}

# Installs and plays the port on one stand-in device: SUITE DEBIAN_ARCH DEVICE_ARCH XDG.
play_device() {
  local suite=$1 debarch=$2 arch=$3 xdg=$4
  local dev=$work/$suite-$debarch root=$top/build/devices/$suite-$debarch
  local name="Debian $suite $debarch"
  local home=$dev/home roms=$dev/roms data seconds started_at=$SECONDS
  local gamedir=$roms/ports/tangleway
  mkdir -p "$home" "$roms/ports"
  : >"$dev/calls"
  # The frontend's environment: little more than HOME and the display, plus qemu's library prefix.
  local frontend=(HOME="$home" PATH=/usr/sbin:/usr/bin:/sbin:/bin DISPLAY="$DISPLAY" QEMU_LD_PREFIX="$root")
  if [ "$xdg" = default ]; then
    data=$home/.local/share
  else
    data=$dev/xdg-data
    frontend+=(XDG_DATA_HOME="$data")
  fi
  write_control_folder "$data/PortMaster"
  unzip -q "$port_zip" -d "$roms/ports"
  [ -x "$roms/ports/Tangleway.sh" ] && [ -x "$gamedir/tangleway.$arch" ] ||
    fail "$name: the unpacked zip lost the launcher's or the game's execute bit"
  file_list "$home" "$data" "$roms" >"$dev/files-before"

  # The launcher as the frontend runs it, from elsewhere, in a session of its own.
  local first_second
  first_second=$(date +%s)
  (cd "$dev" && exec setsid env -i "${frontend[@]}" bash "$roms/ports/Tangleway.sh") >"$dev/launcher.txt" 2>&1 &
  launcher_pid=$!
  # The game's window, once it is still there a moment after being found: SDL2 may open and
  # close one as it starts.
  local found
  window= game_pid=
  for _ in $(seq 600); do
    found=$(xdotool search --onlyvisible --name '^TANGLEWAY$' 2>/dev/null | head -n 1) || true
    if [ -n "$found" ] && [ "$found" = "$window" ]; then
      game_pid=$(xdotool getwindowpid "$window" 2>/dev/null) && break
    fi
    window=$found
    kill -0 "$launcher_pid" 2>/dev/null || break
    sleep 0.2
  done
  [ -n "$window" ] && [ -n "$game_pid" ] || fail "$name: no TANGLEWAY window appeared: $(cat "$dev/launcher.txt")"
  echo "$game_pid" >"$dev/game.pid"

  # The game runs the port's sdl12-compat over the device's SDL2, with the launcher's environment.
  grep -q " $gamedir/libs\.$arch/libSDL-1\.2" "/proc/$game_pid/maps" ||
    fail "$name: the game did not load the port's sdl12-compat from libs.$arch"
  grep -q " $root/.*/libSDL2-2\.0\.so" "/proc/$game_pid/maps" || fail "$name: the game did not load the device's SDL2"
  local library_path
  library_path=$(game_env LD_LIBRARY_PATH)
  [ "${library_path%%:*}" = "$gamedir/libs.$arch" ] ||
    fail "$name: LD_LIBRARY_PATH does not start with the port's libs.$arch: $library_path"
  [ "$(game_env SDL_GAMECONTROLLERCONFIG)" = "$mapping" ] ||
    fail "$name: SDL_GAMECONTROLLERCONFIG is not the device's mapping: $(game_env SDL_GAMECONTROLLERCONFIG)"
  [ "$(readlink "/proc/$game_pid/cwd")" = "$gamedir" ] || fail "$name: the game does not run in its folder"

  focus_window 320 240

  # The menu fills the panel at 2x, its demo maze as the host's game draws it for its second.
  panel_shot menu
  expect_window 640 480
  local last_second second match=
  last_second=$(date +%s)
  convert "$dev/menu.png" -crop 320x78+0+0 +repage "$dev/menu-top.png"
  for second in $(seq "$first_second" "$last_second"); do
    mkdir -p "$dev/model-$second"
    (cd "$host_build" && "$frames_tool" "$second" "$dev/model-$second" >/dev/null) ||
      fail "desktop_frames could not draw the menu for second $second"
    convert "$dev/model-$second/menu.ppm" -crop 320x78+0+0 +repage "$dev/model-$second/menu-top.png"
    if [ "$(differing_pixels "$dev/menu-top.png" "$dev/model-$second/menu-top.png")" = 0 ]; then
      match=$second
      break
    fi
  done
  [ -n "$match" ] || fail "$name: the demo maze matches the host's for no second from $first_second to $last_second: $dev/menu.png"

  # FACILE to every item, then to the open exit, START back to the menu, EXIT.
  tap z "$step_pause"
  panel_shot start
  keys=$("$route" "$dev/start.png" "${board[@]}" items) || fail "$name: could not route to the items: $dev/start.png"
  walk "$keys"
  panel_shot collected
  # The exit shows green, and so can be routed to, only once every item is collected.
  keys=$("$route" "$dev/collected.png" "${board[@]}" exit) || fail "$name: no open exit to route to: $dev/collected.png"
  walk "$keys"
  panel_shot complete
  [ "$(lit_in "$dev/complete.png" 0 225 68 14)" -eq 0 ] || fail "$name: the maze is not complete: $dev/complete.png"
  [ "$(lit_in "$dev/complete.png" 70 225 120 14)" -gt 0 ] || fail "$name: MAZE COMPLETE is missing: $dev/complete.png"
  tap Return "$step_pause"
  panel_shot back
  [ "$(pixel "$dev/back.png" 130 20)" = FFFFFF ] || fail "$name: START did not return to the menu: $dev/back.png"
  tap Up "$step_pause"
  tap z "$step_pause"

  local status=0
  for _ in $(seq 300); do kill -0 "$launcher_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$launcher_pid" 2>/dev/null && fail "$name: the launcher is still running 30 s after EXIT"
  wait "$launcher_pid" || status=$?
  launcher_pid=
  game_pid=
  [ "$status" -eq 0 ] || fail "$name: the launcher exited with status $status: $(cat "$dev/launcher.txt")"

  # What the launcher called, in order, and how it started gptokeyb.
  local expected_calls
  expected_calls=$(printf '%s\n' mod_StandIn get_controls "pm_platform_helper $gamedir/tangleway.$arch" pm_finish)
  [ "$(cat "$dev/calls")" = "$expected_calls" ] || fail "$name: the launcher's calls were:
$(cat "$dev/calls")"
  [ "$(cat "$dev/gptokeyb.args" 2>/dev/null)" = "tangleway.$arch" ] ||
    fail "$name: gptokeyb was not started as \"tangleway.$arch\" alone: $(cat "$dev/gptokeyb.args" 2>/dev/null || echo never)"

  # log.txt holds the game's trace (tee may still be writing it as the launcher ends).
  for _ in $(seq 50); do grep -q 'CGameEngine Cleanup' "$gamedir/log.txt" 2>/dev/null && break; sleep 0.1; done
  [ "$(grep -E '^C(GameEngine|MenuState|PlayState) ' "$gamedir/log.txt")" = "$trace" ] ||
    fail "$name: log.txt does not hold the game's trace:
$(cat "$gamedir/log.txt")"

  # Nothing new outside the port's folder, and only log.txt in it.
  printf '%s\n' "$gamedir/log.txt" | cat - "$dev/files-before" | sort >"$dev/files-expected"
  file_list "$home" "$data" "$roms" >"$dev/files-after"
  diff "$dev/files-expected" "$dev/files-after" >"$dev/files-diff" ||
    fail "$name: the launcher's files differ from the zip's and log.txt (< missing, > new):
$(cat "$dev/files-diff")"

  seconds=$((SECONDS - started_at))
  echo "device_test: $name ($arch): 2x panel, demo maze of second $match, FACILE completed, EXIT after pm_finish; ${seconds} s"
}

# Time between taps, for the game under emulation to take each press and release.
step_pause=0.2

without_control_folder
binfmt_register "tangleway-device-test-$$"
for device in "${devices[@]}"; do
  read -r suite debarch arch xdg <<<"$device"
  start_xvfb 640x480
  play_device "$suite" "$debarch" "$arch" "$xdg"
  stop_xvfb
done
echo "device_test: the port plays on all ${#devices[@]} stand-in devices"
