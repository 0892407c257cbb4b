#!/usr/bin/env bash
# The mouse never holds up the keys. Two seconds of mouse movement over the window (a hundred
# motion events and more), then a tap of Down: the menu's highlight moves one entry within 0.3 s
# of the tap reaching the game. On FACILE, an arrow held until the player stands where a wall
# stops it, through two seconds of mouse movement, then released together with a tap of the next
# arrow of the way: the player moves that one square within 0.3 s, and the maze is completed
# with keys as usual.
# Usage: mouse_brush.sh path/to/tangleway path/to/maze_route [folder to keep the screenshots in]
set -euo pipefail
game=$(readlink -f "$1")
route=$(readlink -f "$2")
shots=${3:-}
. "$(dirname "$0")/../support/x11.sh"

# FACILE: 11 x 11 squares of 6 pixels from (121, 81).
board=(121 81 6 11 11)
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

# Taps KEY (its press and release reach the game together: see tap), after releasing RELEASE
# first when given, and takes shots (shoot NAME) until CHECK... holds for one begun within $limit
# ms of the keys reaching the game; prints how long after that the first such shot began.
# Usage: within_limit NAME "KEY [RELEASE]" CHECK...
within_limit() {
  local name=$1 key release delivered began
  read -r key release <<<"$2"
  shift 2
  freeze_game
  if [ -n "$release" ]; then xdotool keyup "$release"; fi
  xdotool key --delay 0 "$key" getwindowfocus >/dev/null
  kill -CONT "$game_pid"
  delivered=$(now_ms)
  while :; do
    began=$(now_ms)
    [ $((began - delivered)) -le "$limit" ] || return 1
    shoot "$name" && "$@" && break
  done
  echo $((began - delivered))
}

start_xvfb 800x600
start_game

# The menu: a brush of the mouse, then Down.
moves=$(brush_mouse)
took=$(within_limit menu Down shows_menu menu 1) ||
  fail "after $moves mouse moves, Down had not moved the highlight to YIELDING within $limit ms"
echo "mouse_brush: after $moves mouse moves, Down moved the highlight within $limit ms (a shot begun $took ms on showed it)"

# FACILE: hold the first arrow of the way to the items until a wall stops the player.
tap Up
wait_for_shot menu "the highlight on FACILE" shows_menu menu 0
tap z
wait_for_shot start "the play screen" shows_play start
corridor=$("$route" "$work/start.png" "${board[@]}" corridor) || fail "could not route to the items"
held=${corridor%@*}
xdotool keydown "$held"
wait_for_shot held "the player on (${corridor#*@}), where a wall stops it, as $held is held" \
  pixels_are "$work/held.png" "${corridor#*@}=FF0000"
moves=$(brush_mouse)

# The release and the next arrow of the way: the player moves that one square.
steps=$("$route" --squares "$work/held.png" "${board[@]}" items) || fail "could not route to the items from the wall"
first=${steps%% *}
took=$(within_limit moved "${first%@*} $held" pixels_are "$work/moved.png" "${first#*@}=FF0000") ||
  fail "after $held was held through $moves mouse moves, ${first%@*} had not moved the player to (${first#*@}) within $limit ms"
echo "mouse_brush: $held held through $moves mouse moves, released; ${first%@*} moved the player within $limit ms (a shot begun $took ms on showed it)"

# The rest of the maze with keys as usual.
[ "$steps" = "$first" ] || walk "${steps#* }"
shoot collected
steps=$("$route" --squares "$work/collected.png" "${board[@]}" exit) || fail "no open exit to route to"
walk "$steps"
tap Return
wait_for_shot menu "the menu after START" shows_menu menu 0
tap Up
wait_for_shot menu "the highlight on EXIT" shows_menu menu 7
tap z
expect_end $'CGameEngine Init\nCMenuState Cleanup\nCMenuState Cleanup\nCGameEngine Cleanup'
echo "mouse_brush: no key was held up or lost by the mouse"
