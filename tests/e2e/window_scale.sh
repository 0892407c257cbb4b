#!/usr/bin/env bash
# The desktop window as a player sees it, in a virtual X server. On sdl12-compat: 960 x 720 on a
# 1280 x 1024 screen, every game pixel a 3 x 3 block at three times its place; F11 and Alt+Enter
# cover the screen (aspect kept, black bars) and come back; 640 x 480 on an 800 x 600 screen.
# Minimised and brought back, the window shows the menu again: what the X server lost while it
# was away is presented anew, though the game's frames have not changed. Closing the window ends
# the game. On the classic SDL 1.2 (TANGLEWAY_SDL=classic), which cannot scale, the window stays
# 320 x 240.
# Usage: window_scale.sh path/to/tangleway [folder to keep the screenshots in]
set -euo pipefail
game=$(readlink -f "$1")
shots=${2:-}
. "$(dirname "$0")/../support/x11.sh"

scale=3
[ "${TANGLEWAY_SDL:-compat}" = classic ] && scale=1

# The whole window is the game's screen enlarged by pixel replication: nothing blurred or shifted.
expect_blocks() {
  local name=$1 factor=$2
  [ -f "$work/$name.png" ] || fail "the $name window is not a whole multiple of 320 x 240"
  convert "$work/$name.png" -scale "$((factor * 100))%" "$work/$name-replicated.png"
  local differ
  differ=$(differing_pixels "$work/$name-window.png" "$work/$name-replicated.png")
  [ "$differ" = 0 ] || fail "$differ pixels of the $name window are not in uniform ${factor}x${factor} blocks"
}

# Whether the shot NAME-window.png is the picture EXPECTED, pixel for pixel.
shot_is() { same_picture "$work/$1-window.png" "$2"; }

# The menu's demo maze: its walls and the player where they are on the handheld's screen.
expect_demo_maze() {
  [ "$(pixel "$work/$1.png" 130 20)" = FFFFFF ] || fail "the demo maze's corner wall is not white at (130, 20)"
  [ "$(pixel "$work/$1.png" 173 63)" = FFFFFF ] || fail "the demo maze's far corner is not white at (173, 63)"
  [ "$(pixel "$work/$1.png" 133 23)" = FF0000 ] || fail "the demo maze's player is not red at (133, 23)"
}

# Whether the window is hidden; whether it is shown again and has the focus.
window_unmapped() { xwininfo -id "$window" | grep -q 'IsUnMapped'; }
restored_with_focus() { xwininfo -id "$window" | grep -q 'IsViewable' && window_focused; }

# Whether the whole screen shows the menu unscaled in its middle and black at (10, 10).
centred_on_black() {
  import -window root "$work/root-window.png" &&
    convert "$work/root-window.png" -crop 320x240+480+392 +repage "$work/centre.png" &&
    same_picture "$work/centre.png" "$work/menu.png" && pixels_are "$work/root-window.png" 10,10=000000
}

start_xvfb 1280x1024
start_wm
start_game
expect_window $((320 * scale)) $((240 * scale))
wait_for_shot menu "the menu" shows_menu menu 0
expect_demo_maze menu
expect_blocks menu "$scale"

# openbox unmaps a minimised window, and Xvfb keeps nothing of an unmapped window's pixels.
xdotool windowminimize "$window"
wait_until "the window was not minimised" window_unmapped
xdotool windowactivate "$window"
wait_until "the minimised window did not come back with the focus" restored_with_focus
wait_for_shot restored "the menu again in the window brought back from minimised" shot_is restored "$work/menu-window.png"

if [ "$scale" -gt 1 ]; then
  # 1280 x 1024 holds 4 x 320 by 4 x 240: a 1280 x 960 picture between two black bars of 32 rows.
  convert "$work/menu.png" -scale 400% -background black -gravity center -extent 1280x1024 "$work/fullscreen-expected.png"
  for keys in F11 alt+Return; do
    tap "$keys"
    expect_window 1280 1024
    wait_for_shot fullscreen "after $keys, the menu at 4x between black bars" shot_is fullscreen "$work/fullscreen-expected.png"
    tap "$keys"
    expect_window 960 720
    wait_for_shot back "after $keys again, the menu in the 3x window" shot_is back "$work/menu-window.png"
    expect_blocks back 3
  done
else
  # The classic library shows the screen as it is in the middle of a fullscreen window of its own,
  # the rest of the screen black.
  tap F11
  wait_until "after F11, the menu did not show in the middle of a black screen" centred_on_black
  tap F11
  # Leaving fullscreen, the classic library drops every event that has reached it meanwhile: the
  # next key waits until its fullscreen window is gone and the game waits out a frame again.
  wait_until "after F11 again, the fullscreen window did not go" no_fullscreen_window_shown
  wait_until "after F11 again, the game did not go back to its frames" game_waiting_out_frame
fi

tap Escape # SELECT on the menu does nothing: the next Down moves the highlight from FACILE
choose_exit_going_down
expect_end $'CGameEngine Init\nCMenuState Cleanup\nCGameEngine Cleanup'

# A smaller screen: the largest whole factor that fits.
stop_xvfb
start_xvfb 800x600
start_wm
start_game
expect_window $((320 * (scale > 1 ? 2 : 1))) $((240 * (scale > 1 ? 2 : 1)))
wait_for_shot small "the menu" shows_menu small 0
expect_demo_maze small
expect_blocks small $((scale > 1 ? 2 : 1))

# Closing the window (openbox's Alt+F4 asks it to close) ends the game as a quit does.
tap alt+F4
expect_end $'CGameEngine Init\nCMenuState Cleanup\nCGameEngine Cleanup'
echo "window_scale: the window is scaled as expected"
