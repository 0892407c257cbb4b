#!/usr/bin/env bash
# The core in Debian's RetroArch, as a player meets it, in a virtual X server: `retroarch -L`
# starts it with no content; the menu fills the 960 x 720 window at 3x, every pixel of the core's
# picture a 3 x 3 block (checked against RetroArch's own screenshot of the core's frame, F8);
# RetroArch's default keys play (arrows, z for B, x for A, Enter for START, Right Shift for
# SELECT); F2 saves a state on the menu and F4 brings its highlight back; FACILE is played to
# the end and START returns to the menu; EXIT quits RetroArch with status 0 and the game's trace
# in its log.
#
# With CORE and INFO, RetroArch loads that core by its path, from a folder of the test's own that
# also holds INFO, on an empty configuration with HOME and the XDG folders of its own. With
# --installed, it plays the core a system package installed, as a player with a fresh home meets
# it (nobody when the test runs as root, so that nothing the run writes can land in /usr; the
# calling user otherwise): `retroarch -L tangleway` by the core's short name, on Debian's
# /etc/retroarch.cfg (which names the folders of the installed cores and their .info files) with
# the test's settings appended; the log must show the core found by that name there.
#
# Every step waits for what it checks, with a deadline. RetroArch shows the number of frames it
# has run in its window's title (fps_show, framecount_show, fps_update_interval 1; nothing of it
# is drawn on the picture), and that count is the test's clock: RetroArch reads the keyboard once
# a frame, so a key is held until the count shows RetroArch has read it, then let go, and a
# picture counts as steady once it stayed the same while RetroArch ran the frames of two of the
# game's passes (125 ms on the menu, 55 ms in a maze, each event the core queues taking one).
# An arrow held over two of the game's passes moves the highlight or the player two steps: each
# arrow that must move one step is pressed with RetroArch's slow motion held (e, a tenth of the
# speed, which RetroArch gives the core as its frames' time), so that one pass at most falls
# between its press and its release; once both are read, slow motion ends, and the game takes
# the press and the release in two passes of their own. The test still reads where the highlight
# or the player is after each press and plans the next from there.
#
# Usage: retroarch_e2e.sh CORE.so CORE.info [FOLDER]
#        retroarch_e2e.sh --installed [FOLDER]
# FOLDER (made if missing) keeps the screenshots and RetroArch's log when a step fails.
set -euo pipefail
shopt -s inherit_errexit
installed=false
if [ "${1:-}" = --installed ]; then
  installed=true
  shift
fi
if { ! $installed && [ $# -lt 2 ]; }; then
  sed -n '/^# Usage:/,/^#        /p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
core='' info=''
if ! $installed; then
  core=$(readlink -f "$1")
  info=$(readlink -f "$2")
  shift 2
fi
keep=${1:-}
# shellcheck source=tests/support/x11.sh
. "$(dirname "$0")/../support/x11.sh"

command -v retroarch >/dev/null || fail "retroarch is missing (scripts/install-deps libretro installs it)"
if $installed; then
  # Where Debian's configuration has RetroArch look for cores and their .info files.
  setting() { sed -n "s/^$1 = \"\\(.*\\)\"\$/\\1/p" /etc/retroarch.cfg | sed 's|/$||'; }
  cores=$(setting libretro_directory)
  infos=$(setting libretro_info_path)
  if [ -z "$cores" ] || [ -z "$infos" ]; then fail "/etc/retroarch.cfg names no libretro_directory or libretro_info_path"; fi
  [ -f "$cores/tangleway_libretro.so" ] || fail "no installed core at $cores/tangleway_libretro.so"
  [ -f "$infos/tangleway_libretro.info" ] || fail "no installed core info file at $infos/tangleway_libretro.info"
else
  [ -f "$core" ] || fail "no core at $core"
  [ -f "$info" ] || fail "no core info file at $info"
fi
# What an earlier failing run kept there goes: only this run's failure is kept.
if [ -n "$keep" ]; then
  rm -f "$keep"/*.png "$keep/retroarch.log"
  rm -rf "$keep/screenshots"
fi

# RetroArch ends on TERM within a second or two; one still running after three is killed. The
# reader of its title goes with it.
end_retroarch() {
  [ -z "$game_pid" ] || stop_program "$game_pid" 3
  game_pid=
  [ -z "${titles_PID:-}" ] || kill "$titles_PID" 2>/dev/null || true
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
    cp "$work"/*.png "$work"/retroarch*.log "$keep/" 2>/dev/null || true
    cp -r "$work/screenshots" "$keep/" 2>/dev/null || true
    echo "$(basename "$0"): screenshots and RetroArch's log kept in $keep" >&2
  fi
  exit 1
}

log_says() { grep -qF -- "$1" "$work/retroarch.log"; }
log_tail() { tail -n 20 "$work/retroarch.log"; }

mkdir -p "$work/home" "$work/runtime" "$work/states" "$work/saves" "$work/system" "$work/screenshots"
chmod 700 "$work/runtime"
# The test's settings. Without vsync or sound to pace it (Xvfb, null audio), RetroArch would run
# the core as fast as it can: fastforward_ratio 1.0 holds it to 60 frames a second. RetroArch's
# notifications are off, so that the window shows the core's picture alone; its title counts the
# frames.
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
fps_show = "true"
framecount_show = "true"
fps_update_interval = "1"
audio_driver = "null"
input_driver = "x"
input_joypad_driver = "null"
midi_driver = "null"
suspend_screensaver_enable = "false"
pause_nonactive = "false"
fastforward_ratio = "1.0"
input_hold_slowmotion = "e"
slowmotion_ratio = "10.0"
core_info_cache_enable = "false"
load_dummy_on_core_shutdown = "false"
config_save_on_exit = "false"
savestate_directory = "$work/states"
savefile_directory = "$work/saves"
system_directory = "$work/system"
screenshot_directory = "$work/screenshots"
EOF
if $installed; then
  # A player of their own with a fresh home: RetroArch takes Debian's /etc/retroarch.cfg.
  launch=(retroarch -L tangleway --appendconfig "$work/test.cfg" --verbose)
  player=$(id -un)
  as_player=()
  # Root of the machine itself hands the run to nobody; root of a user namespace of its own (a
  # user's, mapped to them) is that user already, and has no nobody to hand it to.
  if [ "$(id -u)" -eq 0 ] && grep -Eq '^ *0 +0 +4294967295$' /proc/self/uid_map; then
    player=nobody
    as_player=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chown nobody:nogroup "$work/home" "$work/runtime" "$work/states" "$work/saves" "$work/system" "$work/screenshots"
    chmod go+x "$work"
  fi
else
  # RetroArch reads a core's .info only from libretro_info_path, for a core in
  # libretro_directory, and learns from the .info alone that the core can save states. Nothing of
  # the machine's own configuration: an empty base file in place of ~/.config's and Debian's
  # /etc/retroarch.cfg, then the test's settings.
  mkdir -p "$work/cores" "$work/config" "$work/data" "$work/cache"
  cp "$core" "$work/cores/tangleway_libretro.so"
  cp "$info" "$work/cores/tangleway_libretro.info"
  cores=$work/cores infos=$work/cores
  printf 'libretro_directory = "%s"\nlibretro_info_path = "%s"\n' "$cores" "$infos" >>"$work/test.cfg"
  : >"$work/retroarch.cfg"
  launch=(retroarch -L "$cores/tangleway_libretro.so" --config "$work/retroarch.cfg" --appendconfig "$work/test.cfg" --verbose)
fi

# A line of progress, with the seconds since the start.
step() { echo "retroarch_e2e: ${SECONDS} s: $*"; }

running() { kill -0 "$game_pid" 2>/dev/null; }
ended() { fail "RetroArch ended: $(log_tail)"; }

# The number of frames RetroArch has run, from its window's title ("... || Frames: N"), which
# xprop -spy prints each time it changes (watch_title starts it once the window shows): frames
# sets $frame to the last count printed, waiting up to SECONDS (a millisecond) for a line.
# Returns 1 once the window has gone (xprop ended).
watch_title() {
  coproc titles { exec stdbuf -oL xprop -spy -id "$window" WM_NAME 2>/dev/null; }
  frame=0
  frames 10
  [ "$frame" -gt 0 ] || fail "RetroArch's window title counts no frames: $(xdotool getwindowname "$window")"
}
frames() {
  local line wait=${1:-0.001} status
  while :; do
    [ -n "${titles[0]:-}" ] || return 1
    IFS= read -r -t "$wait" -u "${titles[0]}" line && status=0 || status=$?
    [ "$status" = 0 ] || { [ "$status" -gt 128 ] && return 0; return 1; }
    [[ $line =~ Frames:\ ([0-9]+) ]] && frame=${BASH_REMATCH[1]}
    wait=0.001
  done
}

# Waits until RetroArch has run frame N: 10 s at most.
until_frame() {
  local deadline=$((SECONDS + 10))
  frames || { running || ended; fail "RetroArch's window went away"; }
  while [ "$frame" -lt "$1" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "RetroArch ran no frame past $frame in 10 s (waiting for frame $1)"
    frames 1 || { running || ended; fail "RetroArch's window went away"; }
  done
}

# Presses KEY: holds it until RetroArch has read it, then lets it go. The first frame to start
# once the count has moved two past what it showed with the key down read the keyboard after the
# key went down; one frame more is spare.
press() {
  hold "$1"
  xdotool keyup "$1"
}
hold() {
  xdotool keydown "$1"
  frames
  until_frame $((frame + 3))
}
# Presses the arrow KEY for one step of the highlight or the player: in slow motion from before
# RetroArch reads it down until after it reads it up.
press_one() {
  hold e
  press "$1"
  frames
  until_frame $((frame + 3))
  xdotool keyup e
}

# The window as it is now: $work/NAME.rgb (960 x 720) and the 320 x 240 picture it shows (one
# pixel of each 3 x 3 block), $work/NAME.png.
grab() {
  window_there && timeout 10 import -window "$window" -depth 8 "rgb:$work/$1.rgb" 2>/dev/null &&
    convert -size 960x720 -depth 8 "rgb:$work/$1.rgb" -sample 320x240 "$work/$1.png"
}

# Frames enough for the game to take a key's press and release, and show what they did: a key
# let go is read within two frames, and the game takes one event a pass, two passes on the menu
# (125 ms each, 7.5 frames at 60 frames a second) or in a maze (55 ms), and one frame more.
# RetroArch holds its frames 1/60 s apart at the least, and gives the core the time each took.
menu_frames=19
maze_frames=10

# Grabs the window as $work/NAME until it stayed the same over FRAMES of RetroArch's frames (20 s
# at most).
settle() {
  local name=$1 count=$2 deadline=$((SECONDS + 20)) since
  frames
  since=$frame
  grab "$name" || fail "no picture of RetroArch's window"
  while :; do
    until_frame $((since + count))
    since=$frame
    grab settle-next || fail "no picture of RetroArch's window"
    cmp -s "$work/$name.rgb" "$work/settle-next.rgb" && return 0
    mv "$work/settle-next.rgb" "$work/$name.rgb"
    mv "$work/settle-next.png" "$work/$name.png"
    [ "$SECONDS" -lt "$deadline" ] || fail "RetroArch's picture did not hold still for $count frames in 20 s"
  done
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

# Grabs the window as $work/NAME until COMMAND... (given the picture's path as its last
# argument) succeeds, for at most SECONDS; fails with MESSAGE when it did not.
wait_for() {
  local seconds=$1 name=$2 message=$3
  shift 3
  local deadline=$((SECONDS + seconds))
  while :; do
    grab "$name" && "$@" "$work/$name.png" && return 0
    [ "$SECONDS" -lt "$deadline" ] || fail "$message (within $seconds s)"
    running || ended
    sleep 0.02
  done
}
on_entry() { [ "$(highlighted "$2")" = "$1" ]; }

# The menu's highlight in the steady picture $work/NAME.png, in $entry.
menu_entry() {
  settle "$1" "$menu_frames"
  entry=$(highlighted "$work/$1.png")
}

# Moves the highlight to ENTRY from where it is in $work/nav.png, with Up or Down, whichever is
# the shorter way round the eight entries, a press a step, reading where it stands after them.
highlight() {
  local goal=$1 now was key count i presses=0
  now=$(highlighted "$work/nav.png")
  while [ "$now" != "$goal" ]; do
    [ "$now" -ge 0 ] || fail "the menu is not showing while the highlight goes to entry $goal"
    [ "$presses" -lt 16 ] || fail "the highlight did not reach entry $goal in 16 presses (it is on $now)"
    count=$(((goal - now + 8) % 8))
    if [ "$count" -le 4 ]; then key=Down; else key=Up count=$((8 - count)); fi
    for ((i = 0; i < count; i++)); do press_one "$key"; done
    presses=$((presses + count))
    was=$now
    menu_entry nav
    now=$entry
    [ "$now" != "$was" ] || fail "$key did not move the highlight from entry $was"
  done
}

# FACILE's board: 11 x 11 squares of 6 pixels, 7 apart, from (121, 81). Reads it from a 320 x 240
# picture into $board, one character a square, row by row: # wall, . floor, P the player, I an
# item, E the open exit. Fails when a square has no colour of the board's.
read_board() {
  local values i r g b
  # (read stops at the end of the numbers, without a NUL: its status says nothing here.)
  read -r -d '' -a values < <(convert "$1" -crop 77x77+121+81 +repage -sample 11x11 -depth 8 rgb:- | od -An -v -tu1) || :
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

# The first stretch of the shortest walk on $board from the player to the nearest square holding
# TARGET (I or E): its arrow key in $way and its number of squares in $length, all in that
# direction. Fails when no such square is in reach. The board's outer squares are walls, so a
# step never leaves it.
plan_walk() {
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
  for ((at = found; at != start; at = from[at])); do path=("$((at - from[at]))" "${path[@]}"); done
  stride=${path[0]}
  length=0
  for step in "${path[@]}"; do
    [ "$step" = "$stride" ] || break
    length=$((length + 1))
  done
  case $stride in -11) way=Up ;; 1) way=Right ;; 11) way=Down ;; -1) way=Left ;; esac
  stretch_end=$((start + length * stride))
}

# The play screen's bottom line asks for SELECT ("PRESS [SELECT] TO QUIT", from x 5) until the
# maze is complete (shows_complete).
maze_unfinished() { [ "$(lit_in "$1" 5 225 60 14)" -gt 0 ]; }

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

# Whether the player stands on square AT of the board in the picture.
player_at() { read_board "$2" && [ "${board:$1:1}" = P ]; }

# Plays the FACILE maze shown to its end: walks to every item, then to the exit once it shows
# green. Each move reads the steady board and takes the first stretch of the shortest walk from
# where the player stands: a stretch that ends against a wall is walked with its arrow held until
# the player stands at its end (the wall stops the player there); any other is walked a press a
# square (the game takes the presses in turn), and the next move starts wherever the player
# stands then.
play_facile() {
  local target from at i
  moves=0
  settle walk "$maze_frames"
  while ! shows_complete walk; do
    [ "$moves" -lt 200 ] || fail "FACILE was not complete after 200 moves"
    read_board "$work/walk.png" || fail "the FACILE board cannot be read (move $moves)"
    if [[ $board == *I* ]]; then target=I; else target=E; fi
    plan_walk "$target" || fail "no way to $([ "$target" = I ] && echo an item || echo the open exit) on the board (move $moves)"
    from=${board%%P*}
    from=${#from}
    if [ "${board:stretch_end+stride:1}" = '#' ]; then
      xdotool keydown "$way"
      wait_for 20 walk "the player did not reach square $stretch_end with $way held" player_at "$stretch_end"
      xdotool keyup "$way"
    else
      for ((i = 0; i < length; i++)); do press_one "$way"; done
    fi
    moves=$((moves + 1))
    settle walk "$maze_frames"
    read_board "$work/walk.png" || fail "the FACILE board cannot be read (move $moves)"
    at=${board%%P*}
    [ "${#at}" != "$from" ] || fail "$way did not move the player from square $from (move $moves)"
  done
}

# The window RetroArch shows, searched until one is visible.
find_retroarch_window() {
  window=
  local deadline=$((SECONDS + 30))
  while [ -z "$window" ]; do
    window=$(xdotool search --onlyvisible --name '^RetroArch' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && return 0
    running || return 1
    [ "$SECONDS" -lt "$deadline" ] || fail "no RetroArch window appeared on $DISPLAY within 30 s: $(log_tail)"
    sleep 0.05
  done
}

start_xvfb 1280x1024
cookie=$XAUTHORITY
if $installed && [ "$player" != "$(id -un)" ]; then cookie=$(xauthority_for "$player"); fi

# RetroArch, with the core and no content. Mesa's OpenGL under Xvfb now and then ends RetroArch
# with a crash while it sets up its GL context, before it shows a window (and before the core
# runs a frame): such a start, and only such a start, is made again, twice at most, and said so.
for attempt in 1 2 3; do
  if $installed; then
    (cd "$work/home" && exec "${as_player[@]}" env -i DISPLAY="$DISPLAY" XAUTHORITY="$cookie" HOME="$work/home" \
      XDG_RUNTIME_DIR="$work/runtime" PATH=/usr/bin:/bin LANG=C.UTF-8 "${launch[@]}") >"$work/retroarch.log" 2>&1 &
  else
    HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache \
      XDG_RUNTIME_DIR=$work/runtime "${launch[@]}" >"$work/retroarch.log" 2>&1 &
  fi
  game_pid=$!
  find_retroarch_window && break
  status=0
  wait "$game_pid" || status=$?
  game_pid=
  if [ "$status" -le 128 ] || [ "$attempt" = 3 ] || log_says '[libretro INFO] CGameEngine Init' ||
    ! grep -q '^\[INFO\] \[GL\]: Found GL context' "$work/retroarch.log"; then
    fail "RetroArch ended (status $status) without a window: $(log_tail)"
  fi
  step "RetroArch crashed (signal $((status - 128))) setting up its GL context, before a window; started again"
  cp "$work/retroarch.log" "$work/retroarch-crash-$attempt.log"
done
expect_window 960 720
watch_title
step "RetroArch's window is 960 x 720"
if $installed; then
  log_says 'Using skeleton config "/etc/retroarch.cfg"' ||
    fail "RetroArch did not start from Debian's /etc/retroarch.cfg: $(grep -m5 'Config' "$work/retroarch.log")"
  log_says "--libretro argument \"tangleway\" matches core file \"$cores/tangleway_libretro.so\"" ||
    fail "RetroArch did not find the core by its short name in $cores: $(grep -m3 -i 'libretro\|core' "$work/retroarch.log")"
  log_says "Loading dynamic libretro core from: \"$cores/tangleway_libretro.so\"" ||
    fail "RetroArch did not load the core from $cores: $(grep -m3 -i 'core' "$work/retroarch.log")"
  step "RetroArch found the installed core as 'tangleway' in $cores, as $player"
fi
focus_window 480 360

# The menu, FACILE highlighted, and the window at 3x.
wait_for 20 menu "the menu with FACILE highlighted never showed" on_entry 0
settle menu "$menu_frames"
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
press F8
wait_for 10 after-f8 "F8 saved no 320 x 240 screenshot in $work/screenshots" screenshot_saved
differ=$(differing_pixels "$screenshot" "$work/menu.png")
[ "$differ" = 0 ] || fail "$differ pixels of the window's 3 x 3 blocks differ from RetroArch's screenshot of the core's frame"
convert -size 960x720 -depth 8 "rgb:$work/menu.rgb" "$work/menu-window.png"
convert "$screenshot" -scale 300% "$work/menu-expected-window.png"
differ=$(differing_pixels "$work/menu-window.png" "$work/menu-expected-window.png")
[ "$differ" = 0 ] || fail "$differ pixels of the 960 x 720 window differ from the core's frame enlarged 3x"
step "the menu fills the window at 3x, equal to RetroArch's screenshot of the core's frame"

# Down moves the highlight; F2 saves the state there.
press_one Down
menu_entry nav
saved=$entry
if [ "$saved" -lt 1 ] || [ "$saved" -ge 7 ]; then fail "Down moved the highlight from FACILE to entry $saved"; fi
state_saved() {
  log_says 'does not support save states' &&
    fail "RetroArch says the core does not support save states (it did not read $infos/tangleway_libretro.info)"
  [ -s "$work/states/TANGLEWAY.state" ] && log_says 'Saving state'
}
press F2
wait_for 10 after-f2 "F2 wrote no state to $work/states/TANGLEWAY.state" state_saved
menu_entry after-f2
[ "$entry" = "$saved" ] || fail "F2 moved the highlight from entry $saved"

# Down again moves it on; F4 brings back the highlight of the state.
press_one Down
menu_entry nav
moved=$entry
if [ "$moved" -lt 0 ] || [ "$moved" = "$saved" ]; then fail "Down did not move the highlight from entry $saved"; fi
press F4
wait_for 10 loaded "F4 did not bring the highlight back to entry $saved, where F2 saved it" on_entry "$saved"
log_says 'Loading state' || fail "RetroArch's log has no state loaded"
step "F2 saved the highlight on entry $saved, F4 brought it back"

# Up to FACILE; B (z) opens it, SELECT (Right Shift) abandons it for the menu.
menu_entry nav
[ "$entry" = "$saved" ] || fail "the highlight left entry $saved after F4"
highlight 0
press z
wait_for 10 facile "B on FACILE did not show its maze" facile_starts
press Shift_R
wait_for 10 back "SELECT did not leave the unfinished maze for the menu" on_entry 0

# A (x) opens FACILE again; it is played to the end, and START (Enter) returns to the menu.
press x
wait_for 10 facile-again "A on FACILE did not show its maze" facile_starts
step "B opened FACILE, SELECT left it, A opened it again"
play_facile
step "FACILE completed in $moves moves"
press Return
wait_for 10 after-complete "START on the complete maze did not return to the menu" on_entry 0

# Up from FACILE wraps to EXIT; B there ends the game, and RetroArch with it.
settle nav "$menu_frames"
press_one Up
menu_entry nav
wrapped=$entry
[ "$wrapped" -ge 6 ] || fail "Up from FACILE went to entry $wrapped, not round to EXIT"
highlight 7
# Held until RetroArch has read it, or has ended (its window gone).
xdotool keydown z
frames
last=$frame
deadline=$((SECONDS + 10))
while [ "$frame" -lt $((last + 3)) ] && [ "$SECONDS" -lt "$deadline" ] && frames 1; do :; done
xdotool keyup z
deadline=$((SECONDS + 10))
while running && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.05; done
running && fail "RetroArch is still running 10 s after B on EXIT"
status=0
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || fail "RetroArch exited with status $status: $(log_tail)"
trace=$(sed -n 's/^\[libretro INFO\] //p' "$work/retroarch.log")
expected=$'CGameEngine Init\nCMenuState Cleanup\nCMenuState Cleanup\nCMenuState Cleanup\nCGameEngine Cleanup'
[ "$trace" = "$expected" ] || fail "the game's trace in RetroArch's log was:
$trace"
echo "retroarch_e2e: the $($installed && echo installed core || echo core) played in RetroArch at 3x, saved and loaded a state, completed FACILE and quit, in ${SECONDS} s"
