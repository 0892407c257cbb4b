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

# The menu's demo maze: its walls and the player where they are on the handheld's screen.
expect_demo_maze() {
  [ "$(pixel "$work/$1.png" 130 20)" = FFFFFF ] || fail "the demo maze's corner wall is not white at (130, 20)"
  [ "$(pixel "$work/$1.png" 173 63)" = FFFFFF ] || fail "the demo maze's far corner is not white at (173, 63)"
  [ "$(pixel "$work/$1.png" 133 23)" = FF0000 ] || fail "the demo maze's player is not red at (133, 23)"
}

start_xvfb 1280x1024
start_wm
start_game
expect_window $((320 * scale)) $((240 * scale))
shoot menu
expect_demo_maze menu
expect_blocks menu "$scale"

# openbox unmaps a minimised window, and Xvfb keeps nothing of an unmapped window's pixels.
xdotool windowminimize --sync "$window"
xdotool windowactivate --sync "$window" 2>/dev/null || true
for _ in $(seq 50); do
  xwininfo -id "$window" | grep -q 'IsViewable' && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && break
  sleep 0.1
done
xwininfo -id "$window" | grep -q 'IsViewable' || fail "the minimised window did not come back"
shoot restored
differ=$(differing_pixels "$work/menu-window.png" "$work/restored-window.png")
[ "$differ" = 0 ] || fail "brought back from minimised, $differ pixels of the window differ from the menu"

if [ "$scale" -gt 1 ]; then
  for keys in F11 alt+Return; do
    tap "$keys" 0.5
    expect_window 1280 1024
    shoot fullscreen
    # 1280 x 1024 holds 4 x 320 by 4 x 240: a 1280 x 960 picture between two black bars of 32 rows.
    convert "$work/menu.png" -scale 400% -background black -gravity center -extent 1280x1024 "$work/fullscreen-expected.png"
    differ=$(differing_pixels "$work/fullscreen-window.png" "$work/fullscreen-expected.png")
    [ "$differ" = 0 ] || fail "after $keys, $differ pixels of the screen differ from the menu at 4x between black bars"
    tap "$keys" 0.5
    expect_window 960 720
    shoot back
    expect_blocks back 3
  done
else
  # The classic library shows the screen as it is in the middle of a fullscreen window of its own.
  tap F11 0.5
  import -window root "$work/root.png"
  convert "$work/root.png" -crop 320x240+480+392 +repage "$work/centre.png"
  differ=$(differing_pixels "$work/centre.png" "$work/menu.png")
  [ "$differ" = 0 ] || fail "after F11, the middle of the screen is not the menu ($differ pixels differ)"
  [ "$(pixel "$work/root.png" 10 10)" = 000000 ] || fail "after F11, the screen around the menu is not black"
  tap F11 0.5
fi

tap Escape 0.3     # SELECT on the menu does nothing
for _ in 1 2 3 4 5 6 7; do tap Down 0.28; done
tap z 0.3          # B on EXIT
expect_end $'CGameEngine Init\nCMenuState Cleanup\nCGameEngine Cleanup'

# A smaller screen: the largest whole factor that fits.
stop_xvfb
start_xvfb 800x600
start_wm
start_game
expect_window $((320 * (scale > 1 ? 2 : 1))) $((240 * (scale > 1 ? 2 : 1)))
shoot small
expect_demo_maze small
expect_blocks small $((scale > 1 ? 2 : 1))

# Closing the window (openbox's Alt+F4 asks it to close) ends the game as a quit does.
tap alt+F4 0.3
expect_end $'CGameEngine Init\nCMenuState Cleanup\nCGameEngine Cleanup'
echo "window_scale: the window is scaled as expected"
