#!/usr/bin/env bash
# The core in Debian's RetroArch, as a player meets it, in a virtual X server: `retroarch -L`
# starts it with no content; the menu fills the 960 x 720 window at 3x, every pixel of the core's
# picture a 3 x 3 block (checked against RetroArch's own screenshot of the core's frame, F8);
# RetroArch's default keys play (arrows, z for B, x for A, Enter for START, Right Shift for
# SELECT); F2 saves a state on the menu and F4 brings its highlight back; FACILE is played to
# the end and START returns to the menu; EXIT quits RetroArch with status 0 and the game's trace
# in its log. RetroArch runs on a configuration, home and XDG folders of the test's own.
# Usage: retroarch_e2e.sh path/to/tangleway_libretro.so path/to/tangleway_libretro.info [folder]
# The folder (made if missing) keeps the screenshots and RetroArch's log when a step fails.
set -euo pipefail
core=$(readlink -f "$1")
info=$(readlink -f "$2")
keep=${3:-}
# shellcheck source=tests/support/x11.sh
. "$(dirname "$0")/../support/x11.sh"

command -v retroarch >/dev/null || fail "retroarch is missing (scripts/install-deps libretro installs it)"
[ -f "$core" ] || fail "no core at $1"
[ -f "$info" ] || fail "no core info file at $2"
# What an earlier failing run kept there goes: only this run's failure is kept.
if [ -n "$keep" ]; then
  rm -f "$keep"/*.png "$keep/retroarch.log"
  rm -rf "$keep/screenshots"
fi

# RetroArch ends on TERM within a second or two; one still running after three is killed.
end_retroarch() {
  [ -z "$game_pid" ] || stop_program "$game_pid" 3
  game_pid=
}
trap 'end_retroarch; e2e_cleanup' EXIT

# Whether RetroArch's window is still there (import would wait for a click on a window that is
# not).
window_there() { [ -n "$window" ] && xdotool getwindowname "$window" >/dev/null 2>&1; }

# A failing step keeps what the window showed, every screenshot taken and RetroArch's log.
fail() {
  echo "$(basename "$0"): $*" >&2
  if [ -n "$keep" ]; then
    mkdir -p "$keep"
    if window_there; then timeout 10 import -window "$window" "$keep/at-failure.png" 2>/dev/null || true; fi
    cp "$work"/*.png "$work/retroarch.log" "$keep/" 2>/dev/null || true
    cp -r "$work/screenshots" "$keep/" 2>/dev/null || true
    echo "$(basename "$0"): screenshots and RetroArch's log kept in $keep" >&2
  fi
  exit 1
}

# RetroArch reads a core's .info only from libretro_info_path, for a core in libretro_directory,
# and learns from the .info alone that the core can save states.
mkdir -p "$work/cores" "$work/home" "$work/config" "$work/data" "$work/cache" "$work/runtime" \
  "$work/states" "$work/saves" "$work/system" "$work/screenshots"
chmod 700 "$work/runtime"
cp "$core" "$work/cores/tangleway_libretro.so"
cp "$info" "$work/cores/tangleway_libretro.info"

# Nothing of the machine's own configuration: an empty base file in place of ~/.config's and
# Debian's /etc/retroarch.cfg, then the test's settings. Without vsync or sound to pace it
# (Xvfb, null audio), RetroArch would run the core as fast as it can: fastforward_ratio 1.0
# holds it to 60 frames a second. RetroArch's notifications are off, so that the window shows
# the core's picture alone.
: >"$work/retroarch.cfg"
cat >"$work/test.cfg" <<EOF
video_driver = "gl"
video_vsync = "false"
video_fullscreen = "false"
video_scale = "3.000000"
video_scale_integer = "true"
video_smooth = "false"
video_shader_enable = "false"
video_gpu_screenshot = "false"
video_font_enable = "false"
menu_enable_widgets = "false"
audio_driver = "null"
input_driver = "x"
input_joypad_driver = "null"
midi_driver = "null"
suspend_screensaver_enable = "false"
pause_nonactive = "false"
fastforward_ratio = "1.0"
libretro_directory = "$work/cores"
libretro_info_path = "$work/cores"
core_info_cache_enable = "false"
load_dummy_on_core_shutdown = "false"
config_save_on_exit = "false"
savestate_directory = "$work/states"
savefile_directory = "$work/saves"
system_directory = "$work/system"
screenshot_directory = "$work/screenshots"
EOF

# A line of progress, with the seconds since the start.
step() { echo "retroarch_e2e: ${SECONDS} s: $*"; }

# Holds KEY down for SECONDS (0.1): RetroArch reads the keyboard once a frame, so a press and
# release within one frame could pass unseen.
hold() { xdotool keydown "$1"; sleep "${2:-0.1}"; xdotool keyup "$1"; }

# The window as it is now, as the 320 x 240 picture it shows (one pixel of each 3 x 3 block), in
# $work/NAME.png.
grab() {
  window_there && timeout 10 import -window "$window" -depth 8 "rgb:$work/grab.rgb" 2>/dev/null &&
    convert -size 960x720 -depth 8 "rgb:$work/grab.rgb" -sample 320x240 "$work/$1.png"
}

# Pixels that are not black in the box WIDTH x HEIGHT at (X, Y) of a 320 x 240 picture.
lit_in() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fill white +opaque black -format '%[fx:int(mean*w*h+0.5)]' info:
}

# The menu entry whose label is gold in a 320 x 240 picture (0 FACILE ... 7 EXIT), or -1 when
# the picture is not the menu (no demo maze, a bottom line lit, or not exactly one label gold).
highlighted() {
  if [ "$(pixel "$1" 130 20)" != FFFFFF ] || [ "$(lit_in "$1" 0 225 320 15)" -ne 0 ]; then
    echo -1
    return
  fi
  # The labels stand in ten-pixel bands from y 115 (EXIT in the tenth): the share of gold pixels
  # in each band.
  local bands lit=() band
  bands=$(convert "$1" -crop 70x100+130+115 +repage -fx '(r>0.4 && g>0.27 && b<0.16) ? 1 : 0' \
    -colorspace gray -scale '1x10!' -depth 8 gray:- | od -An -v -tu1)
  band=0
  for value in $bands; do
    [ "$value" -gt 0 ] && lit+=("$band")
    band=$((band + 1))
  done
  case "${#lit[@]}:${lit[*]:-}" in
    1:[0-6]) echo "${lit[0]}" ;;
    1:9) echo 7 ;;
    *) echo -1 ;;
  esac
}

# Grabs the window as $work/NAME.png until COMMAND... (given the picture's path as its last
# argument) succeeds, for at most SECONDS; false when it did not.
poll_until() {
  local seconds=$1 name=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  while :; do
    grab "$name" && "$@" "$work/$name.png" && return 0
    [ "$SECONDS" -lt "$deadline" ] || return 1
    kill -0 "$game_pid" 2>/dev/null || fail "RetroArch ended: $(tail -n 20 "$work/retroarch.log")"
    sleep 0.1
  done
}

# As poll_until, failing the test with MESSAGE when the time runs out.
wait_for() {
  local seconds=$1 name=$2 message=$3
  shift 3
  poll_until "$seconds" "$name" "$@" || fail "$message"
}

# Presses KEY and waits until COMMAND... holds for the picture $work/NAME.png. A press that
# RetroArch let pass unseen (a frame late on a loaded machine) is made again, three presses in
# all; fails with MESSAGE. The arrows are held 0.1 s, less than one of the menu's passes.
press() {
  local key=$1 name=$2 message=$3 seconds=0.2 attempt
  shift 3
  case $key in Up | Down | Left | Right) seconds=0.1 ;; esac
  for attempt in 1 2 3; do
    [ "$attempt" = 1 ] || step "$key pressed again: the last press showed nothing in 3 s"
    hold "$key" "$seconds"
    poll_until 3 "$name" "$@" && return 0
  done
  fail "$message (pressed three times)"
}
on_entry() { [ "$(highlighted "$2")" = "$1" ]; }
off_entry() { local now; now=$(highlighted "$2"); [ "$now" -ge 0 ] && [ "$now" != "$1" ]; }

# Moves the highlight to ENTRY with Up and Down, a press at a time, each waited for.
highlight() {
  local entry=$1 now key
  for _ in $(seq 12); do
    now=$(highlighted "$work/nav.png")
    [ "$now" = "$entry" ] && return 0
    if [ "$now" -lt "$entry" ]; then key=Down; else key=Up; fi
    press "$key" nav "$key did not move the highlight from entry $now" off_entry "$now"
  done
  fail "the highlight did not reach entry $entry"
}

# FACILE's board: 11 x 11 squares of 6 pixels, 7 apart, from (121, 81). Reads it from a 320 x 240
# picture into $board, one character a square, row by row: # wall, . floor, P the player, I an
# item, E the open exit. Fails when a square has no colour of the board's.
read_board() {
  local values i r g b
  read -r -a values < <(convert "$1" -crop 77x77+121+81 +repage -sample 11x11 -depth 8 rgb:- | od -An -v -tu1 | tr '\n' ' ')
  [ "${#values[@]}" -eq 363 ] || return 1
  board=
  for ((i = 0; i < 121; i++)); do
    r=${values[3 * i]} g=${values[3 * i + 1]} b=${values[3 * i + 2]}
    case "$r,$g,$b" in
      255,255,255) board+='#' ;;
      0,0,0) board+='.' ;;
      255,0,0) board+=P ;;
      255,215,0) board+=I ;;
      0,255,0) board+=E ;;
      *) return 1 ;;
    esac
  done
}

# The arrow keys of the shortest walk on $board from the player to the nearest square holding
# TARGET (I or E), appended to $keys; the player is moved there on $board. Fails when none is
# in reach. The board's outer squares are walls, so a step never leaves it.
walk_to() {
  local target=$1 before=${board%%P*} found=-1 at next step head=0
  local start=${#before}
  local -a from=() queue=("$start")
  from[start]=$start
  while [ "$head" -lt "${#queue[@]}" ]; do
    at=${queue[head]}
    head=$((head + 1))
    if [ "${board:at:1}" = "$target" ]; then found=$at; break; fi
    for step in -11 1 11 -1; do
      next=$((at + step))
      [ "${board:next:1}" = '#' ] || [ -n "${from[next]:-}" ] && continue
      from[next]=$at
      queue+=("$next")
    done
  done
  [ "$found" -ge 0 ] || return 1
  local path=()
  for ((at = found; at != start; at = from[at])); do
    case $((at - from[at])) in
      -11) path=(Up "${path[@]}") ;;
      1) path=(Right "${path[@]}") ;;
      11) path=(Down "${path[@]}") ;;
      -1) path=(Left "${path[@]}") ;;
    esac
  done
  keys+=("${path[@]}")
  board=${board:0:start}.${board:start+1}
  board=${board:0:found}P${board:found+1}
}

# The play screen's bottom line: "PRESS [SELECT] TO QUIT" from x 5, "MAZE COMPLETE -- [START]"
# from x 70.
maze_unfinished() { [ "$(lit_in "$1" 5 225 60 14)" -gt 0 ]; }
maze_complete() { [ "$(lit_in "$1" 0 225 68 14)" -eq 0 ] && [ "$(lit_in "$1" 70 225 120 14)" -gt 0 ]; }

# FACILE as it starts: the whole board readable, walls all round, the player on room (1, 1),
# three items, the heads-up line lit and the bottom line asking for SELECT.
facile_starts() {
  maze_unfinished "$1" && read_board "$1" || return 1
  [ "${board:12:1}" = P ] || return 1
  local items=${board//[^I]/} ring
  [ "${#items}" -eq 3 ] || return 1
  for ((i = 0; i < 11; i++)); do
    ring+=${board:i:1}${board:110+i:1}${board:11*i:1}${board:11*i+10:1}
  done
  [ "$ring" = "$(printf '#%.0s' $(seq 44))" ] && [ "$(lit_in "$1" 0 0 320 14)" -gt 0 ]
}

# Plays the FACILE maze shown to its end: walks to every item, then to the exit once it shows
# green, reading the board afresh after each walk (a press RetroArch missed, or one held over
# two of the game's passes, only changes where the next walk starts).
play_facile() {
  local round
  for round in $(seq 10); do
    window_there || fail "RetroArch's window went away during the walk: $(tail -n 20 "$work/retroarch.log")"
    shoot "walk$round"
    if maze_complete "$work/walk$round.png"; then
      walks=$((round - 1))
      return 0
    fi
    read_board "$work/walk$round.png" || fail "the FACILE board cannot be read (walk $round)"
    keys=()
    if [[ $board == *I* ]]; then
      while [[ $board == *I* ]]; do walk_to I || fail "no way to an item on the board (walk $round)"; done
    else
      walk_to E || fail "no open exit on the board with every item collected (walk $round)"
    fi
    # Each arrow held 0.04 s (past a frame) and let go 0.08 s: its press and release take two
    # of the maze's 55 ms passes, one square. One xdotool runs the whole walk.
    local chain=()
    for key in "${keys[@]}"; do chain+=(keydown "$key" sleep 0.04 keyup "$key" sleep 0.08); done
    xdotool "${chain[@]}"
  done
  fail "FACILE was not complete after ten walks"
}

start_xvfb 1280x1024

# RetroArch, with the core and no content.
HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache \
  XDG_RUNTIME_DIR=$work/runtime \
  retroarch -L "$work/cores/tangleway_libretro.so" --config "$work/retroarch.cfg" \
  --appendconfig "$work/test.cfg" --verbose >"$work/retroarch.log" 2>&1 &
game_pid=$!
window=
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name '^RetroArch' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  kill -0 "$game_pid" 2>/dev/null || fail "RetroArch ended without a window: $(tail -n 20 "$work/retroarch.log")"
  sleep 0.1
done
[ -n "$window" ] || fail "no RetroArch window appeared on $DISPLAY"
expect_window 960 720
step "RetroArch's window is 960 x 720"
focus_window 480 360

# The menu, FACILE highlighted, and the window at 3x.
wait_for 20 menu "the menu with FACILE highlighted never showed" on_entry 0
shoot menu
[ "$(highlighted "$work/menu.png")" = 0 ] || fail "the menu does not show FACILE highlighted"
[ "$(pixel "$work/menu.png" 130 20)" = FFFFFF ] || fail "the demo maze's corner wall is not white at (130, 20)"
[ "$(pixel "$work/menu.png" 173 63)" = FFFFFF ] || fail "the demo maze's far corner is not white at (173, 63)"
[ "$(pixel "$work/menu.png" 133 23)" = FF0000 ] || fail "the demo maze's player is not red at (133, 23)"
[ "$(lit_in "$work/menu.png" 125 80 60 12)" -gt 0 ] || fail "no title at (125, 80)"

# F8: RetroArch saves the core's own 320 x 240 frame; the window must be that picture, each pixel
# a 3 x 3 block, and nothing else.
screenshot_saved() {
  screenshot=$(find "$work/screenshots" -name '*.png' | head -n 1)
  [ -n "$screenshot" ] && [ "$(identify -format '%wx%h' "$screenshot" 2>/dev/null)" = 320x240 ]
}
press F8 after-f8 "F8 saved no 320 x 240 screenshot in $work/screenshots" screenshot_saved
differ=$(differing_pixels "$screenshot" "$work/menu.png")
[ "$differ" = 0 ] || fail "$differ pixels of the window's 3 x 3 blocks differ from RetroArch's screenshot of the core's frame"
convert "$screenshot" -scale 300% "$work/menu-expected-window.png"
differ=$(differing_pixels "$work/menu-window.png" "$work/menu-expected-window.png")
[ "$differ" = 0 ] || fail "$differ pixels of the 960 x 720 window differ from the core's frame enlarged 3x"
step "the menu fills the window at 3x, equal to RetroArch's screenshot of the core's frame"

# Down moves the highlight; F2 saves the state there.
cp "$work/menu.png" "$work/nav.png"
press Down nav "Down did not move the highlight from FACILE" off_entry 0
saved=$(highlighted "$work/nav.png")
[ "$saved" -lt 7 ] || fail "Down moved the highlight from FACILE to EXIT"
state_saved() {
  grep -q 'does not support save states' "$work/retroarch.log" &&
    fail "RetroArch says the core does not support save states (it did not read $work/cores/tangleway_libretro.info)"
  [ -s "$work/states/TANGLEWAY.state" ] && grep -q 'Saving state' "$work/retroarch.log"
}
press F2 after-f2 "F2 wrote no state to $work/states/TANGLEWAY.state" state_saved
[ "$(highlighted "$work/after-f2.png")" = "$saved" ] || fail "F2 moved the highlight from entry $saved"

# Down again moves it on; F4 brings back the highlight of the state.
press Down nav "Down did not move the highlight from entry $saved" off_entry "$saved"
press F4 loaded "F4 did not bring the highlight back to entry $saved, where F2 saved it" on_entry "$saved"
grep -q 'Loading state' "$work/retroarch.log" || fail "RetroArch's log has no state loaded"
step "F2 saved the highlight on entry $saved, F4 brought it back"

# Up to FACILE; B (z) opens it, SELECT (Right Shift) abandons it for the menu.
cp "$work/loaded.png" "$work/nav.png"
highlight 0
press z facile "B on FACILE did not show its maze" facile_starts
press Shift_R back "SELECT did not leave the unfinished maze for the menu" on_entry 0

# A (x) opens FACILE again; it is played to the end, and START (Enter) returns to the menu.
press x facile-again "A on FACILE did not show its maze" facile_starts
step "B opened FACILE, SELECT left it, A opened it again"
play_facile
step "FACILE completed in $walks walks"
press Return after-complete "START on the complete maze did not return to the menu" on_entry 0

# Up from FACILE wraps to EXIT; B there ends the game, and RetroArch with it.
cp "$work/after-complete.png" "$work/nav.png"
press Up nav "Up did not move the highlight from FACILE" off_entry 0
wrapped=$(highlighted "$work/nav.png")
[ "$wrapped" -ge 6 ] || fail "Up from FACILE went to entry $wrapped, not round to EXIT"
highlight 7
for _ in 1 2 3; do
  hold z 0.2
  for _ in $(seq 40); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game_pid" 2>/dev/null || break
done
kill -0 "$game_pid" 2>/dev/null && fail "RetroArch is still running after B on EXIT (pressed three times)"
status=0
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || fail "RetroArch exited with status $status: $(tail -n 20 "$work/retroarch.log")"
trace=$(sed -n 's/^\[libretro INFO\] //p' "$work/retroarch.log")
expected=$'CGameEngine Init\nCMenuState Cleanup\nCMenuState Cleanup\nCMenuState Cleanup\nCGameEngine Cleanup'
[ "$trace" = "$expected" ] || fail "the game's trace in RetroArch's log was:
$trace"
echo "retroarch_e2e: the core played in RetroArch at 3x, saved and loaded a state, completed FACILE and quit, in ${SECONDS} s"
