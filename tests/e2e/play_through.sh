#!/usr/bin/env bash
# A whole session with the real game in a virtual X server, driven by real key presses:
# choose FACILE, leave with SELECT, go down to EXIT and choose it. Checks the trace on standard
# output, the exit status and a few pixels of screenshots; and that the X server turns away a
# client without its cookie.
# Usage: play_through.sh path/to/tangleway [folder to keep the screenshots in]
set -euo pipefail
game=$(readlink -f "$1")
shots=${2:-}
. "$(dirname "$0")/../support/x11.sh"

start_xvfb
expect_cookie_required
start_game
# start_game waited for the demo maze's corner walls, its red player and FACILE highlighted.

tap z # B on FACILE
wait_for_shot play "the play screen (the board's top-left wall at (121, 81), the player on room (1, 1))" shows_play play

tap Escape # SELECT leaves the unfinished maze
wait_for_shot menu "the menu after SELECT" shows_menu menu 0
choose_exit_going_down

expect_end $'CGameEngine Init\nCMenuState Cleanup\nCMenuState Cleanup\nCGameEngine Cleanup'
echo "play_through: the session played through"
