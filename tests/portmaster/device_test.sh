#!/usr/bin/env bash
# Installs the PortMaster port as a player would and plays it on stand-in devices at the panels
# PortMaster's systems have. Each device is a Debian root with what its system gives (C library,
# libstdc++, zlib, SDL2 with its X11 back end): arm64 on Debian 11 and 12 and armhf on Debian 11,
# whose ARM programs qemu-user runs through binfmt_misc, and amd64 on Debian 11 and 12, a whole
# little system (bash, coreutils and Mesa's OpenGL drivers too, as a PC has) that the launcher
# runs in, chrooted in a user namespace, as on a PC or a Steam Deck. An Xvfb of the panel's size stands in for the panel, with no
# window manager, as on a device. PortMaster's control folder, in $XDG_DATA_HOME/PortMaster (or
# its $HOME/.local/share default), holds stand-ins that do what PortMaster's own control files do
# and record what the launcher calls: control.txt (directory, ESUDO, GPTOKEYB with its kill
# option, the control folder found again from its own list), device_info.txt (the architecture
# from the device's loader, the panel, a device_info file in $HOME), funcs.txt (pm_platform_helper,
# pm_message, and pm_finish, which kills every gptokeyb and sets an EXIT trap of its own),
# get_controls (the device's pad recognised by its /dev/input/by-path name and its line picked
# from the controller database), the firmware's mod file, and a gptokeyb that runs until killed.
# On each device the zip is unpacked into the ports folder and `bash Tangleway.sh` runs as the
# frontend starts it, once per panel (where EXIT comes at once, with the game's run bit dropped). On every panel the game must fill it at k, the largest whole
# factor with 320k x 240k inside it: the picture centred, every game pixel a uniform k x k block,
# the border black, the menu's demo maze the one the host's game draws for that second. On each
# device's first panel FACILE is played to the end with keys; on the others EXIT is chosen at
# once, and pm_finish leaves gptokeyb running, as a firmware's may: the launcher must return all
# the same. EXIT must end the launcher with status 0 after pm_finish, with the game's trace in
# log.txt and nothing written outside the port's folder but PortMaster's device_info file.
# First, without any control folder, the launcher must say what is missing and exit 1.
# Usage: tests/portmaster/device_test.sh [HOST_BUILD]
#   after scripts/portmaster built dist/portmaster/tangleway.zip; HOST_BUILD (default build/check)
#   is the host build that draws the model frames and reads mazes. The ARM devices need root
#   (binfmt_misc entries); as another user they are skipped, saying so, and the rest runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$PWD
host_build=$(readlink -m "${1:-build/check}")
port_zip=$top/dist/portmaster/tangleway.zip
scripts/install-deps test devices
. tests/support/x11.sh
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

# SUITE, Debian architecture, PortMaster's DEVICE_ARCH, the XDG_DATA_HOME the frontend has
# ("default": unset, so the launcher must fall back to $HOME/.local/share), then the panels; the
# first is played through.
devices=(
  "bullseye arm64 aarch64 own 640x480 480x320 720x720"
  "bookworm arm64 aarch64 default 1280x720 1920x1152"
  "bullseye armhf armhf own 720x720"
  "bullseye amd64 x86_64 own 1280x800"
  "bookworm amd64 x86_64 default 1920x1080 1366x768"
)
# PortMaster's controller database as get_controls reads it, and the pad each kind of device
# has, by its /dev/input/by-path name (an R36S-class handheld's on ARM, a USB pad on x86_64) and
# its name in the database.
controller_db=$'19000000010000000100000000010000,Stand-in odroidgo2 joypad,a:b1,b:b0,x:b2,y:b3,back:b8,start:b9,leftshoulder:b4,rightshoulder:b5,dpup:b13,dpdown:b14,dpleft:b15,dpright:b16,leftx:a0,lefty:a1,platform:Linux,\n03000000de2800000512000011010000,Stand-in USB pad,a:b0,b:b1,x:b2,y:b3,back:b6,start:b7,leftshoulder:b4,rightshoulder:b5,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,platform:Linux,'
declare -A pad_path=([aarch64]=platform-odroidgo2-joypad-event-joystick [armhf]=platform-odroidgo2-joypad-event-joystick
  [x86_64]=pci-0000:00:14.0-usb-0:1:1.0-event-joystick)
declare -A pad_name=([aarch64]='Stand-in odroidgo2 joypad' [armhf]='Stand-in odroidgo2 joypad' [x86_64]='Stand-in USB pad')
# FACILE: 11 x 11 squares of 6 pixels from (121, 81).
board=(121 81 6 11 11)
# The game's life-cycle lines for a game that plays one maze and leaves from the menu, and for
# one that leaves at once.
played_trace=$'CGameEngine Init\nCMenuState Cleanup\nCMenuState Cleanup\nCGameEngine Cleanup'
exit_trace=$'CGameEngine Init\nCMenuState Cleanup\nCGameEngine Cleanup'

# The port as scripts/portmaster left it, copied while no build of it runs (it holds that lock).
mkdir -p build
flock -s build/portmaster.lock cp "$port_zip" "$work/tangleway.zip" 2>/dev/null ||
  fail "$port_zip is missing (bash scripts/portmaster builds it)"
port_zip=$work/tangleway.zip

# Which devices run: the ARM ones only where binfmt_misc entries can be registered (as root).
runnable=() skipped=()
for device in "${devices[@]}"; do
  read -r suite debarch _ <<<"$device"
  if [ "$debarch" != amd64 ] && [ "$(id -u)" -ne 0 ]; then
    skipped+=("Debian $suite $debarch")
  else
    runnable+=("$device")
  fi
done
if [ ${#skipped[@]} -gt 0 ]; then
  echo "device_test: SKIPPED the ARM stand-in devices ($(printf '%s, ' "${skipped[@]}" | sed 's/, $//')): not root, and their programs run through binfmt_misc entries, which only root may register"
fi

# The devices' roots (an amd64 one is a whole system the launcher runs in: bash, coreutils,
# base-files, a PC's OpenGL drivers (Mesa's, which render in software on Xvfb), and a folder to
# mount the device's files on), and the host's model frames and maze reader.
for device in "${runnable[@]}"; do
  read -r suite debarch _ <<<"$device"
  root=build/devices/$suite-$debarch
  if [ "$debarch" = amd64 ]; then
    pc_root "$suite" "$root"
  else
    scripts/debian-root "$suite" "$debarch" "$root" libc6 libstdc++6 zlib1g libsdl2-2.0-0
  fi
done
if [ ! -f "$host_build/CMakeCache.txt" ]; then
  cmake --preset check -B "$host_build" >"$work/host-build.log" 2>&1 ||
    fail "cannot configure the host build in $host_build: $(tail -n 20 "$work/host-build.log")"
fi
cmake --build "$host_build" -j"$(nproc)" --target desktop_frames maze_route >"$work/host-build.log" 2>&1 ||
  fail "cannot build desktop_frames and maze_route: $(tail -n 20 "$work/host-build.log")"
route=$host_build/tests/maze_route
# The waits' shots are of the panel, each checked as the player sees it (panel_shot).
shot_command=panel_shot

# Takes one shot of the panel (PANEL_W x PANEL_H) and checks that it shows the game's 320 x 240
# screen at factor k (the largest whole one that fits), centred, every game pixel a uniform k x k
# block, the border black: then saves that screen as $run/NAME.png and returns 0; otherwise says
# what is wrong in panel_issue (the panel saved as $run/NAME-panel.png) and returns 1. The shot
# command the waits take (shot_command).
panel_shot() {
  local shot=$run/$1.rgb
  local k=$((panel_w / 320 < panel_h / 240 ? panel_w / 320 : panel_h / 240))
  local w=$((320 * k)) h=$((240 * k))
  local x=$(((panel_w - w) / 2)) y=$(((panel_h - h) / 2))
  rm -f "$run/$1.png"
  import -window root -depth 8 "rgb:$shot" 2>/dev/null || { panel_issue="import could not take a shot"; return 1; }
  # In one pass: the pixels that are not black outside the centred picture; the picture taken one
  # pixel of each k x k block (saved), enlarged again by k, and the pixels where that differs.
  local counts border differ
  counts=$(convert -size "${panel_w}x$panel_h" -depth 8 "rgb:$shot" \
    \( +clone -fill black -draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))" -fill white +opaque black \
       -format '%[fx:int(mean*w*h+0.5)] ' -write info: +delete \) \
    -crop "${w}x$h+$x+$y" +repage \( +clone -sample 320x240 -write "$run/$1.png" -sample "${w}x$h" \) \
    -compose difference -composite -fill white +opaque black -format '%[fx:int(mean*w*h+0.5)]' info:)
  read -r border differ <<<"$counts"
  [ "$border" = 0 ] && [ "$differ" = 0 ] && return 0
  rm -f "$run/$1.png"
  convert -size "${panel_w}x$panel_h" -depth 8 "rgb:$shot" "$run/$1-panel.png"
  panel_issue="$border pixels around a centred ${w}x$h picture (${k}x at $x,$y) are not black"
  [ "$border" != 0 ] ||
    panel_issue="the ${w}x$h picture at $x,$y is not the 320x240 screen in uniform ${k}x$k blocks ($differ pixels differ)"
  panel_issue+=": $run/$1-panel.png"
  return 1
}

# Takes shots of the panel until one shows the game's screen as panel_shot checks it and CHECK...
# holds; fails saying WHAT did not show. Usage: panel_wait NAME WHAT CHECK...
panel_wait() {
  local shot=$1 what=$2
  shift 2
  panel_issue=
  poll shot_shows "$shot" "$@" ||
    fail "$name: $what did not show within $e2e_deadline s${panel_issue:+ (the last shot: $panel_issue)}"
}

# Files and folders under the given folders, one a line.
file_list() { find "$@" | sort; }

# The value of a variable in the environment the game was started with.
game_env() { tr '\0' '\n' <"/proc/$game_pid/environ" | sed -n "s/^$1=//p"; }

# Writes PortMaster's control folder as a stand-in device has it, as the launcher sees it from
# $inside: control.txt, device_info.txt, funcs.txt, the controller database, the firmware's mod
# file and gptokeyb, each recording what it is called for in $inside/calls. LEAVE (yes or no)
# says whether pm_finish leaves gptokeyb running.
write_control_folder() {
  local control=$1 leave=$2 loader_root=$3 glibc=$4
  mkdir -p "$control"
  cat >"$control/control.txt" <<EOF
# PortMaster's control.txt on a stand-in $name: the ports' storage, sudo where it is needed,
# gptokeyb with its kill option, the control folder found again from this firmware's own list.
directory="${roms_inside#/}"
if [ -d "/PortMaster/" ]; then
  controlfolder="/PortMaster"
elif [ -d "/opt/system/Tools/PortMaster/" ]; then
  controlfolder="/opt/system/Tools/PortMaster"
elif [ -d "/opt/tools/PortMaster/" ]; then
  controlfolder="/opt/tools/PortMaster"
elif [ -d "\$XDG_DATA_HOME/PortMaster/" ]; then
  controlfolder="\$XDG_DATA_HOME/PortMaster"
else
  controlfolder="/\$directory/ports/PortMaster"
fi
if [ "\$(id -u)" = 0 ] || ! command -v sudo >/dev/null; then ESUDO=""; else ESUDO="sudo"; fi
GPTOKEYB="\$ESUDO \$controlfolder/gptokeyb -k"
source "\$controlfolder/device_info.txt"
source "\$controlfolder/funcs.txt"

# The device's pad, recognised by its /dev/input/by-path name: that pad's line of the controller
# database, or the whole database for a pad it does not know.
get_controls() {
  echo get_controls >>"$inside/calls"
  local pad known="" line
  for pad in "$inside"/input-by-path/*; do
    case "\${pad##*/}" in
      platform-odroidgo2-joypad-event-joystick) known="Stand-in odroidgo2 joypad" ;;
      pci-0000:00:14.0-usb-0:1:1.0-event-joystick) known="Stand-in USB pad" ;;
    esac
  done
  while IFS= read -r line; do
    if [ -z "\$known" ] || [[ "\$line" == *",\$known,"* ]]; then echo "\$line"; fi
  done <"\$controlfolder/gamecontrollerdb.txt" >"$inside/tmp/gamecontrollerdb.txt"
  sdl_controllerconfig=\$(<"$inside/tmp/gamecontrollerdb.txt")
  ANALOGSTICKS=1
  if [ "\$DISPLAY_WIDTH" -lt 640 ]; then LOWRES=Y; else LOWRES=N; fi
}
EOF
  cat >"$control/device_info.txt" <<EOF
# PortMaster's device_info.txt on a stand-in $name: the firmware, the architecture from the
# device's loader, the panel as SDL2 reports its mode, the C library; noted in \$HOME.
CFW_NAME=StandIn
if [ -e "$loader_root/lib/ld-linux-aarch64.so.1" ]; then
  DEVICE_ARCH=aarch64
elif [ -e "$loader_root/lib/ld-linux-armhf.so.3" ]; then
  DEVICE_ARCH=armhf
elif [ -e "$loader_root/lib64/ld-linux-x86-64.so.2" ]; then
  DEVICE_ARCH=x86_64
fi
DISPLAY_WIDTH=$panel_w
DISPLAY_HEIGHT=$panel_h
ASPECT_X=$((panel_w / $(gcd "$panel_w" "$panel_h")))
ASPECT_Y=$((panel_h / $(gcd "$panel_w" "$panel_h")))
CFW_GLIBC=$glibc
printf '%s\n' "CFW_NAME=\$CFW_NAME" "DEVICE_ARCH=\$DEVICE_ARCH" "DISPLAY_WIDTH=\$DISPLAY_WIDTH" \\
  "DISPLAY_HEIGHT=\$DISPLAY_HEIGHT" >"\$HOME/device_info_\${CFW_NAME}_StandIn.txt"
EOF
  cat >"$control/funcs.txt" <<EOF
# PortMaster's funcs.txt on a stand-in $name.
pm_platform_helper() { echo "pm_platform_helper \$*" >>"$inside/calls"; }
pm_message() { echo "pm_message \$*" >>"$inside/calls"; echo "\$*"; }
# Stops every gptokeyb (unless this firmware's leaves it running) and tidies up when the
# launcher ends.
pm_finish() {
  if [ ! -s "$inside/game.pid" ]; then
    echo "pm_finish before the game showed its window" >>"$inside/calls"
  elif kill -0 "\$(cat "$inside/game.pid")" 2>/dev/null; then
    echo "pm_finish while the game runs" >>"$inside/calls"
  else
    echo pm_finish >>"$inside/calls"
  fi
  if [ "$leave" != yes ]; then
    for pid in \$(cat "$inside/gptokeyb.pids" 2>/dev/null); do \$ESUDO kill -9 "\$pid" 2>/dev/null; done
  fi
  trap 'echo "pm_finish EXIT trap" >>"$inside/calls"' EXIT
}
EOF
  printf '%s\n' "$controller_db" >"$control/gamecontrollerdb.txt"
  echo "echo mod_StandIn >>\"$inside/calls\"" >"$control/mod_StandIn.txt"
  cat >"$control/gptokeyb" <<EOF
#!/bin/bash
# gptokeyb on a stand-in device: records its pid and arguments, then runs until killed.
echo "\$\$" >>"$inside/gptokeyb.pids"
printf '%s\n' "\$@" >"$inside/gptokeyb.args"
exec sleep infinity
EOF
  chmod +x "$control/gptokeyb"
}

gcd() { local a=$1 b=$2; while [ "$b" -ne 0 ]; do set -- "$b" $((a % b)); a=$1 b=$2; done; echo "$a"; }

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

# Installs the port on one stand-in device and plays it on one panel: SUITE DEBIAN_ARCH
# DEVICE_ARCH XDG PANEL PLAY (yes: FACILE to the end; no: EXIT at once, pm_finish leaving
# gptokeyb running).
play_panel() {
  local suite=$1 debarch=$2 arch=$3 xdg=$4 panel=$5 play=$6
  local root=$top/build/devices/$suite-$debarch
  local run=$work/$suite-$debarch-$panel name="Debian $suite $debarch device at $panel"
  local panel_w=${panel%x*} panel_h=${panel#*x}
  local seconds started_at=$SECONDS
  # $run holds the device's files; the launcher sees them at $inside and this machine's /proc
  # shows the game's files at $seen: $run itself on an ARM device, /standin in an amd64 root.
  local inside=$run seen=$run loader_root=$root glibc
  if [ "$debarch" = amd64 ]; then inside=/standin seen=$root/standin loader_root=; fi
  glibc=$(sed -n 's/^libc6 \([0-9]*\.[0-9]*\).*/\1/p' "$root/.debian-root-packages")
  local home=$run/home roms=$run/roms data home_inside=$inside/home roms_inside=$inside/roms
  local gamedir=$roms/ports/tangleway gamedir_inside=$roms_inside/ports/tangleway gamedir_seen=$seen/roms/ports/tangleway
  mkdir -p "$home" "$roms/ports" "$run/tmp" "$run/input-by-path"
  : >"$run/input-by-path/${pad_path[$arch]}"
  : >"$run/calls"
  # The frontend's environment: little more than HOME and the display with its cookie (and qemu's
  # library prefix). In an amd64 root the cookie is a copy in the device's files, at /standin.
  local frontend=(HOME="$home_inside" PATH=/usr/sbin:/usr/bin:/sbin:/bin DISPLAY="$DISPLAY")
  if [ "$debarch" = amd64 ]; then
    standin_xauthority "$run"
    frontend+=(XAUTHORITY=/standin/Xauthority)
  else
    frontend+=(XAUTHORITY="$XAUTHORITY" QEMU_LD_PREFIX="$root")
  fi
  if [ "$xdg" = default ]; then
    data=$home/.local/share
  else
    data=$run/xdg-data
    frontend+=(XDG_DATA_HOME="$inside/xdg-data")
  fi
  local leave=no
  [ "$play" = yes ] || leave=yes
  write_control_folder "$data/PortMaster" "$leave" "$loader_root" "$glibc"
  unzip -q "$port_zip" -d "$roms/ports"
  [ -x "$roms/ports/Tangleway.sh" ] && [ -x "$gamedir/tangleway.$arch" ] ||
    fail "$name: the unpacked zip lost the launcher's or the game's execute bit"
  # Where EXIT comes at once, the game has lost its run bit, as an unpacker that drops file modes
  # leaves it: the launcher must give it back.
  [ "$play" = yes ] || chmod -x "$gamedir/tangleway.$arch"
  file_list "$home" "$data" "$roms" >"$run/files-before"

  # The launcher as the frontend runs it, from elsewhere, in a session of its own: on an ARM
  # device with this machine's bash (the game under qemu), on an amd64 device inside its root.
  local first_second
  first_second=$(date +%s)
  if [ "$debarch" = amd64 ]; then
    (cd "$run" && run_in_root --session "$root" "$run" /usr/bin/env -i "${frontend[@]}" /bin/bash \
      /standin/roms/ports/Tangleway.sh) >"$run/launcher.txt" 2>&1 &
  else
    (cd "$run" && exec setsid env -i "${frontend[@]}" bash "$roms/ports/Tangleway.sh") >"$run/launcher.txt" 2>&1 &
  fi
  launcher_pid=$!
  # The game has made and shown its window once its first trace line is in log.txt.
  poll game_started "$gamedir/log.txt" "$launcher_pid" ||
    fail "$name: the game did not start within $e2e_deadline s: $(cat "$run/launcher.txt")"
  find_window
  game_pid=$(xdotool getwindowpid "$window") || fail "$name: the game's window gives no process id"
  echo "$game_pid" >"$run/game.pid"

  # The game runs the port's sdl12-compat over the device's SDL2, with the launcher's environment.
  grep -q " $gamedir_seen/libs\.$arch/libSDL-1\.2" "/proc/$game_pid/maps" ||
    fail "$name: the game did not load the port's sdl12-compat from libs.$arch"
  grep -q " $root/.*/libSDL2-2\.0\.so" "/proc/$game_pid/maps" || fail "$name: the game did not load the device's SDL2"
  local library_path
  library_path=$(game_env LD_LIBRARY_PATH)
  [ "${library_path%%:*}" = "$gamedir_inside/libs.$arch" ] ||
    fail "$name: LD_LIBRARY_PATH does not start with the port's libs.$arch: $library_path"
  # An empty entry would have the loader search the current folder, the port's own.
  [[ ":$library_path:" != *::* ]] || fail "$name: LD_LIBRARY_PATH has an empty entry: '$library_path'"
  [ "$(game_env SDL_GAMECONTROLLERCONFIG)" = "$(grep -F ",${pad_name[$arch]}," <<<"$controller_db")" ] ||
    fail "$name: SDL_GAMECONTROLLERCONFIG is not the device's pad's mapping: $(game_env SDL_GAMECONTROLLERCONFIG)"
  [ "$(readlink "/proc/$game_pid/cwd")" = "$gamedir_seen" ] || fail "$name: the game does not run in its folder"

  focus_window $((panel_w / 2)) $((panel_h / 2))

  # The menu fills the panel at its whole factor, its demo maze as the host's game draws it for
  # its second.
  expect_window "$panel_w" "$panel_h"
  shot_dir=$run
  panel_wait menu "the menu" shows_menu menu 0
  local match
  match=$(demo_maze_second "$run/menu.png" "$first_second" "$(date +%s)" "$host_build")

  local trace=$exit_trace
  if [ "$play" = yes ]; then
    # FACILE to every item, then to the open exit, START back to the menu.
    trace=$played_trace
    tap z
    panel_wait start "the play screen" shows_play start
    steps=$("$route" --squares "$run/start.png" "${board[@]}" items) || fail "$name: could not route to the items: $run/start.png"
    walk "$steps"
    panel_shot collected || fail "$name: $panel_issue"
    # The exit shows green, and so can be routed to, only once every item is collected.
    steps=$("$route" --squares "$run/collected.png" "${board[@]}" exit) || fail "$name: no open exit to route to: $run/collected.png"
    walk "$steps"
    panel_wait complete "MAZE COMPLETE -- [START] on the bottom line" shows_complete complete
    tap Return
    panel_wait menu "the menu after START" shows_menu menu 0
  fi
  # EXIT: up from FACILE wraps to it.
  tap Up
  panel_wait menu "the highlight on EXIT" shows_menu menu 7
  tap z

  local status=0
  poll process_gone "$launcher_pid" || fail "$name: the launcher is still running $e2e_deadline s after EXIT"
  wait "$launcher_pid" || status=$?
  [ "$status" -eq 0 ] || fail "$name: the launcher exited with status $status: $(cat "$run/launcher.txt")"
  kill -0 "$game_pid" 2>/dev/null && fail "$name: the game still runs after the launcher ended"
  game_pid=

  # What the launcher called, in order, and how it started gptokeyb; whether gptokeyb outlived
  # the launcher as this firmware's pm_finish has it.
  local expected_calls gptokeyb_pid
  expected_calls=$(printf '%s\n' mod_StandIn get_controls "pm_platform_helper $gamedir_inside/tangleway.$arch" pm_finish "pm_finish EXIT trap")
  [ "$(cat "$run/calls")" = "$expected_calls" ] || fail "$name: the launcher's calls were:
$(cat "$run/calls")"
  [ "$(cat "$run/gptokeyb.args" 2>/dev/null)" = "$(printf '%s\n' -k "tangleway.$arch")" ] ||
    fail "$name: gptokeyb was not started as \"-k tangleway.$arch\" alone: $(cat "$run/gptokeyb.args" 2>/dev/null || echo never)"
  gptokeyb_pid=$(cat "$run/gptokeyb.pids")
  if [ "$leave" = yes ]; then
    kill -0 "$gptokeyb_pid" 2>/dev/null || fail "$name: gptokeyb did not outlive pm_finish, as this firmware's pm_finish leaves it"
    kill "$gptokeyb_pid"
  else
    poll process_gone "$gptokeyb_pid" || fail "$name: gptokeyb still runs $e2e_deadline s after pm_finish killed it"
  fi
  launcher_pid=

  # log.txt holds the game's trace (tee may still be writing it as the launcher ends).
  poll grep -q 'CGameEngine Cleanup' "$gamedir/log.txt" || true
  [ "$(grep -E '^C(GameEngine|MenuState|PlayState) ' "$gamedir/log.txt")" = "$trace" ] ||
    fail "$name: log.txt does not hold the game's trace:
$(cat "$gamedir/log.txt")"

  # Nothing new outside the port's folder but PortMaster's own note in $HOME, and only log.txt in it.
  printf '%s\n' "$gamedir/log.txt" "$home/device_info_StandIn_StandIn.txt" | cat - "$run/files-before" | sort >"$run/files-expected"
  file_list "$home" "$data" "$roms" >"$run/files-after"
  diff "$run/files-expected" "$run/files-after" >"$run/files-diff" ||
    fail "$name: the launcher's files differ from the zip's, log.txt and device_info (< missing, > new):
$(cat "$run/files-diff")"

  seconds=$((SECONDS - started_at))
  local k=$((panel_w / 320 < panel_h / 240 ? panel_w / 320 : panel_h / 240)) what="run bit healed, EXIT at once, gptokeyb left running"
  [ "$play" = no ] || what="FACILE completed"
  echo "device_test: $name ($arch): ${k}x centred, demo maze of second $match, $what, EXIT after pm_finish; ${seconds} s"
}


without_control_folder
for device in "${runnable[@]}"; do
  if [[ "$device" != *amd64* ]]; then
    binfmt_register "tangleway-device-test-$$"
    break
  fi
done
panels_run=0
for device in "${runnable[@]}"; do
  read -r suite debarch arch xdg panels <<<"$device"
  play=yes
  for panel in $panels; do
    start_xvfb "$panel"
    play_panel "$suite" "$debarch" "$arch" "$xdg" "$panel" "$play"
    stop_xvfb
    play=no
    panels_run=$((panels_run + 1))
  done
done
echo "device_test: the port plays on ${#runnable[@]} of ${#devices[@]} stand-in devices, $panels_run panels"
