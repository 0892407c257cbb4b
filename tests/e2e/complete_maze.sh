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
walk() { for key in $1; do tap "$key" 0.15; done; }
lit_in() { # pixels that are not black in a box of the screenshot
  convert "$1" -crop "$4x$5+$2+$3" +repage -fill white +opaque black -format '%[fx:int(mean*w*h+0.5)]' info:
}

start_xvfb "$screen"
start_game
read -r window_width window_height < <(window_size)
tap z 0.6          # B on FACILE
shoot start
keys=$("$route" "$work/start.png" "${board[@]}" items) || fail "could not route to the items"
walk "$keys"
shoot collected
[ "$(lit_in "$work/collected.png" 5 225 60 14)" -gt 0 ] || fail "the prompt PRESS [SELECT] TO QUIT is missing"

keys=$("$route" "$work/collected.png" "${board[@]}" exit) || fail "no open exit to route to"
walk "$keys"
shoot complete
# MAZE COMPLETE -- [START] starts at x 70: nothing left of it on the bottom line.
[ "$(lit_in "$work/complete.png" 0 225 68 14)" -eq 0 ] || fail "the bottom line still starts at x 5"
[ "$(lit_in "$work/complete.png" 70 225 120 14)" -gt 0 ] || fail "no text from x 70 on the bottom line"

tap Return 0.5     # START on the complete maze: back to the menu
shoot menu
[ "$(pixel "$work/menu.png" 130 20)" = FFFFFF ] || fail "START did not return to the menu"
tap Up 0.3         # up from FACILE wraps to EXIT
tap z 0.3

expect_end $'CGameEngine Init\nCMenuState Cleanup\nCMenuState Cleanup\nCGameEngine Cleanup'
echo "complete_maze: FACILE completed in a $window_width x $window_height window"
