#!/usr/bin/env bash
# A whole session with the real game in a virtual X server, driven by real key presses:
# choose FACILE, leave with SELECT, go down to EXIT and choose it. Checks the trace on standard
# output, the exit status and a few pixels of screenshots.
# Usage: play_through.sh path/to/tangleway [folder to keep the screenshots in]
set -euo pipefail
game=$(readlink -f "$1")
shots=${2:-}
. "$(dirname "$0")/../support/x11.sh"

start_xvfb
start_game
shoot menu
[ "$(pixel "$work/menu.png" 130 20)" = FFFFFF ] || fail "the demo maze's corner wall is not white at (130, 20)"
[ "$(pixel "$work/menu.png" 173 63)" = FFFFFF ] || fail "the demo maze's far corner is not white at (173, 63)"
[ "$(pixel "$work/menu.png" 133 23)" = FF0000 ] || fail "the demo maze's player is not red at (133, 23)"

tap z 0.6          # B on FACILE
shoot play
[ "$(pixel "$work/play.png" 121 81)" = FFFFFF ] || fail "the board's top-left wall is not white at (121, 81)"
[ "$(pixel "$work/play.png" 128 88)" = FF0000 ] || fail "the player is not red on room (1, 1)"
[ "$(pixel "$work/play.png" 120 81)" = 000000 ] || fail "the board does not start at x 121"

tap Escape 0.5     # SELECT leaves the unfinished maze
for _ in 1 2 3 4 5 6 7; do tap Down 0.28; done
tap z 0.3          # B on EXIT

expect_end $'CGameEngine Init\nCMenuState Cleanup\nCMenuState Cleanup\nCGameEngine Cleanup'
echo "play_through: the session played through"
