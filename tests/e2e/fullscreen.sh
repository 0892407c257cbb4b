#!/usr/bin/env bash
# Fullscreen on the screens desktops have, in a virtual X server with a window manager: F11 on a
# 1920 x 1080, a 1366 x 768 and a 1280 x 800 screen shows the game's screen at the largest whole
# factor that fits (4, 3 and 3), in the middle, every game pixel a uniform block, black around it;
# F11 again brings the window back. On the 1366 x 768 screen a panel along the bottom leaves
# 1366 x 738 usable: the window, title bar and borders included, must fit inside that area.
# sdl12-compat only: the classic SDL 1.2 shows fullscreen its own way, unscaled.
# Usage: fullscreen.sh path/to/tangleway [folder to keep the screenshots in]
set -euo pipefail
game=$(readlink -f "$1")
shots=${2:-}
. "$(dirname "$0")/../support/x11.sh"

# A panel of HEIGHT rows along the bottom of the screen, which the window manager keeps clear.
panel_pid=
start_panel() {
  local height=$1 width screen_height panel
  read -r width screen_height < <(xdotool getdisplaygeometry)
  xmessage -geometry "${width}x$height+0+$((screen_height - height))" -name tangleway-test-panel "" 2>/dev/null &
  panel_pid=$!
  wait_until "the panel's window did not appear" panel_shown
  panel=$(xdotool search --name '^tangleway-test-panel$' | head -n 1)
  xprop -id "$panel" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL "0, 0, 0, $height, 0, 0, 0, 0, 0, 0, 0, $((width - 1))"
  poll work_area_is "0, 0, $width, $((screen_height - height))," ||
    fail "the window manager did not keep the panel's $height rows clear: $(xprop -root _NET_WORKAREA); the panel $panel: $(xprop -id "$panel" _NET_WM_STRUT_PARTIAL WM_STATE 2>&1 | tr '\n' ' '); managed: $(xprop -root _NET_CLIENT_LIST); openbox: $(cat "$work/wm.log")"
}
panel_shown() { xdotool search --name '^tangleway-test-panel$' >/dev/null 2>&1; }
work_area_is() { xprop -root _NET_WORKAREA | grep -q "= $1"; }

# Checks that the window with its frame lies inside the usable area WIDTH x HEIGHT from (0, 0).
expect_frame_inside() {
  local x y width height left right top bottom
  eval "$(xwininfo -id "$window" | sed -n 's/^ *Absolute upper-left X: *\(-*[0-9]*\)/x=\1/p; s/^ *Absolute upper-left Y: *\(-*[0-9]*\)/y=\1/p; s/^ *Width: *\([0-9]*\)/width=\1/p; s/^ *Height: *\([0-9]*\)/height=\1/p')"
  IFS=', ' read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //')
  [ -n "$bottom" ] || fail "the window manager gives no frame extents for the window"
  [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] && [ $((x + width + right)) -le "$1" ] && [ $((y + height + bottom)) -le "$2" ] ||
    fail "the ${width}x$height window at ($x, $y) with its frame ($left, $right, $top, $bottom) does not fit in $1 x $2"
}

# SCREEN WINDOW_FACTOR FULLSCREEN_FACTOR [PANEL_HEIGHT]
check_screen() {
  local size=$1 window_factor=$2 factor=$3 panel=${4:-0} width height
  width=${size%x*} height=${size#*x}
  start_xvfb "$size"
  start_wm
  [ "$panel" -eq 0 ] || start_panel "$panel"
  start_game
  expect_window $((320 * window_factor)) $((240 * window_factor))
  expect_frame_inside "$width" $((height - panel))
  wait_for_shot "menu-$size" "the menu in a ${window_factor}x window" shows_menu "menu-$size" 0

  tap F11
  expect_window "$width" "$height"
  # The whole screen: the menu at the factor, every pixel a copy of its game pixel, centred on black.
  convert "$work/menu-$size.png" -scale "$((factor * 100))%" -background black -gravity center \
    -extent "${width}x$height" "$work/fullscreen-$size-expected.png"
  poll shot_shows "fullscreen-$size" same_picture "$work/fullscreen-$size-window.png" "$work/fullscreen-$size-expected.png" ||
    fail "fullscreen on $size: $(differing_pixels "$work/fullscreen-$size-window.png" "$work/fullscreen-$size-expected.png") pixels differ from the menu at ${factor}x, centred on black"
  [ -z "$shots" ] || cp "$work/fullscreen-$size-window.png" "$shots/fullscreen-$size.png"

  tap F11
  expect_window $((320 * window_factor)) $((240 * window_factor))
  tap alt+F4
  expect_end $'CGameEngine Init\nCMenuState Cleanup\nCGameEngine Cleanup'
  if [ -n "$panel_pid" ]; then kill "$panel_pid" 2>/dev/null || true; wait "$panel_pid" 2>/dev/null || true; panel_pid=; fi
  stop_xvfb
  echo "fullscreen: $size: a ${window_factor}x window, ${factor}x fullscreen"
}

check_screen 1920x1080 3 4
check_screen 1366x768 2 3 30
check_screen 1280x800 3 3
echo "fullscreen: every screen shows the game at its largest whole factor"
