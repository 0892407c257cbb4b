# Shared by the end-to-end tests: a private Xvfb, the real game in it, key taps and screenshots.
# Sourced; the caller sets "game" (the executable) and may set "shots" (a folder to keep shots in)
# and "xvfb_screen" (the virtual screen, default 640x480x24).

work=$(mktemp -d)
xvfb_pid=
game_pid=
window=
e2e_cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap e2e_cleanup EXIT
fail() { echo "$(basename "$0"): $*" >&2; exit 1; }

for tool in Xvfb xdotool convert import; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps test installs it)"
done

# Starts an X server of our own, whatever DISPLAY says.
start_xvfb() {
  local n display=
  for n in $(seq 90 160); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }
  done
  [ -n "$display" ] || fail "no free X display number"
  Xvfb "$display" -screen 0 "${xvfb_screen:-640x480x24}" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
  unset SDL_VIDEODRIVER
  for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "Xvfb did not start: $(cat "$work/xvfb.log")"
}

# Starts the game where its fonts folder is, as the play command does, and waits for its window.
start_game() {
  (cd "$(dirname "$game")" && exec "$game") >"$work/out.txt" 2>"$work/err.txt" &
  game_pid=$!
  window=$(timeout 10 xdotool search --sync --name '^TANGLEWAY$' | head -n 1) || fail "no TANGLEWAY window appeared"
  xdotool mousemove --window "$window" 160 120
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 1
}

# One press and release, then a pause long enough for the game to take both events.
tap() { xdotool key --delay 1 "$1"; sleep "$2"; }

# The hex colour RRGGBB of a pixel of a screenshot.
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }

# Waits until the window stops changing (every queued key taken: nothing on screen moves by
# itself), then saves it as $work/NAME.png (and in $shots, if set).
shoot() {
  local before="$work/settle-before.rgb" after="$work/settle-after.rgb"
  import -window "$window" -depth 8 "rgb:$before"
  for _ in $(seq 25); do
    sleep 0.2
    import -window "$window" -depth 8 "rgb:$after"
    cmp -s "$before" "$after" && break
    mv "$after" "$before"
  done
  convert -size 320x240 -depth 8 "rgb:$after" "$work/$1.png"
  [ -z "${shots:-}" ] || cp "$work/$1.png" "$shots/$1.png"
}

# Waits for the game to end by itself and checks its status and standard output.
expect_end() {
  local expected=$1 status=0
  for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game_pid" 2>/dev/null && fail "the game is still running after EXIT"
  wait "$game_pid" || status=$?
  game_pid=
  [ "$status" -eq 0 ] || fail "the game exited with status $status: $(cat "$work/err.txt")"
  local actual
  actual=$(cat "$work/out.txt")
  [ "$actual" = "$expected" ] || fail "standard output was:
$actual"
}
