#!/usr/bin/env bash
# Plays FACILE to the end with real key presses, as a person would: reads the maze off a
# screenshot, walks to every item, then to the exit once it shows green, sees the bottom line
# change, returns with START and leaves with EXIT. The X screen is 640 x 480 (a 1x window: 2x
# would leave no room for a title bar) unless --screen gives another (1280x1024: a 3x window).
# Usage: complete_maze.sh [--screen WIDTHxHEIGHT] path/to/tangleway path/to/maze_route [folder to keep the screenshots in]
set -euo pipefail
screen=640x480
if [ "${1:-}" = --screen ]; then
  screen=$2
  shift 2
fi
game=$(readlink -f "$1")
route=$(readlink -f "$2")
shots=${3:-}
. "$(dirname "$0")/../support/x11.sh"

# FACILE: 11 x 11 squares of 6 pixels from (121, 81).
board=(121 81 6 11 11)

start_xvfb "$screen"
start_game
read -r window_width window_height < <(window_size)
tap z # B on FACILE
wait_for_shot start "the play screen" shows_play start
steps=$("$route" --squares "$work/start.png" "${board[@]}" items) || fail "could not route to the items"
walk "$steps"
shoot collected
[ "$(lit_in "$work/collected.png" 5 225 60 14)" -gt 0 ] || fail "the prompt PRESS [SELECT] TO QUIT is missing"

steps=$("$route" --squares "$work/collected.png" "${board[@]}" exit) || fail "no open exit to route to"
walk "$steps"
wait_for_shot complete "MAZE COMPLETE -- [START] on the bottom line" shows_complete complete

tap Return # START on the complete maze: back to the menu, FACILE highlighted
wait_for_shot menu "the menu after START" shows_menu menu 0
tap Up # up from FACILE wraps to EXIT
wait_for_shot menu "the highlight on EXIT" shows_menu menu 7
tap z

expect_end $'CGameEngine Init\nCMenuState Cleanup\nCMenuState Cleanup\nCGameEngine Cleanup'
echo "complete_maze: FACILE completed in a $window_width x $window_height window"
