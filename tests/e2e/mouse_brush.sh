#!/usr/bin/env bash
# The mouse never holds up the keys. Two seconds of mouse movement over the window (a hundred
# motion events and more), then a tap of Down: the menu's highlight moves within 0.3 s. On FACILE,
# an arrow held through two seconds of mouse movement and then released: the marker stops, the
# next tap moves it one square within 0.3 s, and the maze is completed with keys as usual.
# Usage: mouse_brush.sh path/to/tangleway path/to/maze_route [folder to keep the screenshots in]
set -euo pipefail
game=$(readlink -f "$1")
route=$(readlink -f "$2")
shots=${3:-}
. "$(dirname "$0")/../support/x11.sh"

# FACILE: 11 x 11 squares of 6 pixels from (121, 81).
board=(121 81 6 11 11)
# The rows of the menu's entries; the highlighted one has its "[" at x 120.
entry_rows=(115 125 135 145 155 165 175 205)
# How long a key may take to show, in milliseconds.
limit=300

now_ms() { date +%s%3N; }

# Moves the pointer about over the window for two seconds, one xdotool making every move (120 of
# them, 16 ms apart); says how many moves it made.
brush_mouse() {
  local moves=120 chain=() i start took
  for i in $(seq "$moves"); do
    chain+=(mousemove --window "$window" $((20 + i * 37 % 600)) $((20 + i * 53 % 440)) sleep 0.016)
  done
  start=$(now_ms)
  xdotool "${chain[@]}"
  took=$(($(now_ms) - start))
  [ "$took" -ge 1900 ] || fail "the mouse moves took only $took ms"
  echo "$moves"
}

# Whether the highlight is on entry $1: its "[" lights the window there. One quick shot.
highlight_on() {
  [ "$(import -window "$window" -crop "$((6 * factor))x$((8 * factor))+$((120 * factor))+$((entry_rows[$1] * factor))" -depth 8 rgb:- | tr -d '\0' | wc -c)" -gt 0 ]
}

# Whether the window differs from the raw shot $1. One quick shot.
differs_from() {
  ! import -window "$window" -depth 8 rgb:- | cmp -s - "$1"
}

# Presses and releases key $1, waits until $limit ms after the press and runs "$@" (a check
# that takes a shot of its own), which must hold.
expect_within_limit() {
  local key=$1 pressed left
  shift
  pressed=$(now_ms)
  xdotool key --delay 1 "$key"
  left=$((pressed + limit - $(now_ms)))
  [ "$left" -le 0 ] || sleep "$(printf '0.%03d' "$left")"
  "$@"
}

walk() { for key in $1; do tap "$key" 0.15; done; }

start_xvfb 800x600
start_game
# A 2x window on sdl12-compat, 1x on the classic library.
read -r width _ < <(window_size)
factor=$((width / 320))

# The menu: a brush of the mouse, then Down.
moves=$(brush_mouse)
expect_within_limit Down highlight_on 1 || fail "after $moves mouse moves, Down had not moved the highlight $limit ms on"
echo "mouse_brush: after $moves mouse moves, Down moved the highlight within $limit ms"

# FACILE: hold the first arrow of the way to the items through a brush of the mouse.
tap Up 0.3
tap z 0.6
shoot start
keys=$("$route" "$work/start.png" "${board[@]}" items) || fail "could not route to the items"
held=${keys%% *}
xdotool keydown "$held"
moves=$(brush_mouse)
xdotool keyup "$held"
sleep 0.3
shoot released
import -window "$window" -depth 8 "rgb:$work/released.rgb"
sleep 1
shoot later
[ "$(differing_pixels "$work/released.png" "$work/later.png")" = 0 ] ||
  fail "the marker went on moving after $held was released"

# The next arrow moves it one square at once, and the maze is completed from there.
keys=$("$route" "$work/released.png" "${board[@]}" items) || fail "could not route to the items after the hold"
expect_within_limit "${keys%% *}" differs_from "$work/released.rgb" ||
  fail "after $held was held through $moves mouse moves, ${keys%% *} had not moved the marker $limit ms on"
echo "mouse_brush: $held held through $moves mouse moves stopped on release; ${keys%% *} moved the marker within $limit ms"
[ "$keys" = "${keys#* }" ] || walk "${keys#* }"
shoot collected
keys=$("$route" "$work/collected.png" "${board[@]}" exit) || fail "no open exit to route to"
walk "$keys"
shoot complete
tap Return 0.5
tap Up 0.3
tap z 0.3
expect_end $'CGameEngine Init\nCMenuState Cleanup\nCMenuState Cleanup\nCGameEngine Cleanup'
echo "mouse_brush: no key was held up or lost by the mouse"
