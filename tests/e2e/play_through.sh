#!/usr/bin/env bash
# A whole session with the real game in a virtual X server, driven by real key presses:
# choose FACILE, leave with SELECT, go down to EXIT and choose it. Checks the trace on standard
# output, the exit status and a few pixels of screenshots.
# Usage: play_through.sh path/to/tangleway [folder to keep the screenshots in]
set -euo pipefail

game=$(readlink -f "$1")
shots=${2:-}
work=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "play_through: $*" >&2; exit 1; }

for tool in Xvfb xdotool convert import; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps test installs it)"
done

# A display of our own, whatever DISPLAY says.
for n in $(seq 90 140); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }
done
[ -n "${display:-}" ] || fail "no free X display number"
Xvfb "$display" -screen 0 640x480x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# The game runs where its fonts folder is, as the play command starts it.
(cd "$(dirname "$game")" && exec "$game") >"$work/out.txt" 2>"$work/err.txt" &
game_pid=$!
window=$(timeout 10 xdotool search --sync --name '^TANGLEWAY$' | head -n 1) || fail "no TANGLEWAY window appeared"
xdotool mousemove --window "$window" 160 120
xdotool windowfocus --sync "$window" 2>/dev/null || true

tap() { xdotool key --delay 1 "$1"; sleep "$2"; }
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
shoot() {
  import -window "$window" "$work/$1.png"
  [ -z "$shots" ] || cp "$work/$1.png" "$shots/$1.png"
}

sleep 1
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

status=0
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game_pid" 2>/dev/null && fail "the game is still running after EXIT"
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the game exited with status $status: $(cat "$work/err.txt")"

expected=$'CGameEngine Init\nCMenuState Cleanup\nCMenuState Cleanup\nCGameEngine Cleanup'
actual=$(cat "$work/out.txt")
[ "$actual" = "$expected" ] || fail "standard output was:
$actual"
echo "play_through: the session played through"
