# Shared by the end-to-end tests: a private Xvfb, the real game in it, key taps and screenshots.
# Sourced; the caller sets "game" (the executable) and may set "shots" (a folder to keep shots in).
# TANGLEWAY_SDL (set by CTest: compat or classic) names the SDL 1.2 the game must have loaded.

work=$(mktemp -d)
xvfb_pid=
wm_pid=
game_pid=
window=
e2e_cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap e2e_cleanup EXIT
fail() { echo "$(basename "$0"): $*" >&2; exit 1; }

# Ends the program PID (a child of this shell) with TERM, and with KILL if it is still running
# after SECONDS; returns once it is gone.
stop_program() {
  local pid=$1 seconds=$2
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq $((seconds * 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

for tool in Xvfb xdotool convert import; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps test installs it)"
done

# Starts an X server of our own, whatever DISPLAY says, with a screen of WIDTHxHEIGHT (640x480).
# Display numbers are drawn at random from a high range and the server is kept only if it is still
# running once a client reached it: X servers of other sessions on this machine, whose lock files
# may not be visible here, hold numbers too, and a client would otherwise talk to theirs.
# The server lets in only clients that hold its cookie: a fresh one in $work/Xauthority (mode
# 600, exported as XAUTHORITY), so no other user of the machine can type into the program under
# test or look at it. A program run as another user needs a copy it can read (xauthority_for).
start_xvfb() {
  local size=${1:-640x480} number
  command -v xauth >/dev/null || fail "xauth is missing (scripts/install-deps test installs it)"
  export XAUTHORITY=$work/Xauthority
  for _ in $(seq 20); do
    number=$((1000 + RANDOM % 20000))
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
    new_cookie ":$number" "$XAUTHORITY"
    Xvfb ":$number" -auth "$XAUTHORITY" -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$number"
    # X11 only: the classic SDL 1.2 would otherwise fall back to a text-mode driver when it
    # cannot reach the server.
    export SDL_VIDEODRIVER=x11
    for _ in $(seq 50); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      xdotool getdisplaygeometry >/dev/null 2>&1 && { sleep 0.2; kill -0 "$xvfb_pid" 2>/dev/null && return 0; break; }
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  done
  fail "Xvfb did not start: $(cat "$work/xvfb.log")"
}

# Writes FILE (mode 600) holding a new random cookie for DISPLAY, for any host name: a client in
# a chroot or a namespace of its own finds it too.
new_cookie() {
  local display=$1 file=$2
  (umask 077 && : >"$file")
  local entry
  xauth -q -f "$file" add "$display" MIT-MAGIC-COOKIE-1 "$(mcookie)"
  entry=$(xauth -q -f "$file" nlist "$display")
  sed 's/^..../ffff/' <<<"$entry" | xauth -q -f "$file" nmerge -
}

# Prints the path of a copy of our server's cookie that USER (a name or a number) alone can
# read, made in $work (which others may then pass through, but not list).
xauthority_for() {
  local user=$1 copy
  copy=$work/Xauthority-$user
  install -m 600 -o "$user" "$XAUTHORITY" "$copy"
  chmod go+x "$work"
  echo "$copy"
}

# Starts a window manager on our X server, as a desktop has: fullscreen is asked of it.
start_wm() {
  command -v openbox >/dev/null || fail "openbox is missing (scripts/install-deps test installs it)"
  # Tried again if it ends at once: a server that has only just answered may still turn it away.
  for _ in 1 2 3; do
    HOME="$work" openbox --sm-disable >"$work/wm.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 50); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      kill -0 "$wm_pid" 2>/dev/null || break
      sleep 0.1
    done
    sleep 0.5
  done
  fail "openbox did not start: $(cat "$work/wm.log")"
}

# Ends our X server and its window manager, so that another can start.
stop_xvfb() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  wm_pid=
  xvfb_pid=
}

# The width and height of the game's window (or of what it covers), as "WIDTH HEIGHT".
window_size() {
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
  echo "$WIDTH $HEIGHT"
}

# Waits until the window is WIDTH x HEIGHT.
expect_window() {
  local size=
  for _ in $(seq 30); do
    size=$(window_size)
    [ "$size" = "$1 $2" ] && return 0
    sleep 0.1
  done
  fail "the window is $size, not $1 $2"
}

# Checks that the game loaded the SDL 1.2 its run is meant to have.
expect_sdl() {
  local loaded
  loaded=$(grep -o '/[^ ]*libSDL-1\.2\.so[^ ]*' "/proc/$game_pid/maps" | sort -u)
  case "${TANGLEWAY_SDL:-}" in
    compat) [[ "$loaded" == */sdl12-compat/* ]] || fail "the game did not load sdl12-compat: $loaded" ;;
    classic) [[ -n "$loaded" && "$loaded" != *sdl12-compat* ]] || fail "the game did not load the classic SDL 1.2: $loaded" ;;
  esac
}

# Starts the game where its fonts folder is, as the play command does, and waits for its window.
# A start that could not reach a busy X server (SDL2 says it could not open the display, the
# classic library that it has no video device) is tried again, twice at most.
start_game() {
  local attempt
  for attempt in 1 2 3; do
    (cd "$(dirname "$game")" && exec "$game") >"$work/out.txt" 2>"$work/err.txt" &
    game_pid=$!
    # Searched again until shown, and taken once found twice in a row: SDL2 may open and close a
    # window as it starts (a search may then fail with BadWindow, or find one about to go), and
    # keys reach only a shown window that has the focus.
    local found
    window=
    for _ in $(seq 150); do
      found=$(xdotool search --onlyvisible --name '^TANGLEWAY$' 2>/dev/null | head -n 1) || true
      [ -n "$found" ] && [ "$found" = "$window" ] && break
      window=$found
      kill -0 "$game_pid" 2>/dev/null || { window=; break; }
      sleep 0.1
    done
    [ -n "$found" ] && [ "$found" = "$window" ] || window=
    [ -n "$window" ] && break
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=
    grep -Eq "Couldn't open X11 display|No available video device" "$work/err.txt" || break
  done
  [ -n "$window" ] || fail "no TANGLEWAY window appeared on $DISPLAY: $(cat "$work/out.txt" "$work/err.txt")"
  focus_window 160 120
  sleep 1
  expect_sdl
}

# Puts the pointer at X, Y in the game's window and gives the window the focus: keys reach only
# a focused window.
focus_window() {
  xdotool mousemove --window "$window" "$1" "$2"
  for _ in $(seq 50); do
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && return 0
    sleep 0.1
  done
  fail "the TANGLEWAY window did not take the focus"
}

# One press and release, then a pause long enough for the game to take both events.
tap() { xdotool key --delay 1 "$1"; sleep "$2"; }

# The hex colour RRGGBB of a pixel of a screenshot.
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }

# Waits until the window stops changing (every queued key taken: nothing on screen moves by
# itself), then saves it whole as $work/NAME-window.png. A window that shows the game's 320 x 240
# screen a whole number of times larger is also saved at the game's size, one pixel of each
# block, as $work/NAME.png (and in $shots, if set).
shoot() {
  local before="$work/settle-before.rgb" after="$work/settle-after.rgb" width height
  read -r width height < <(window_size)
  import -window "$window" -depth 8 "rgb:$before"
  for _ in $(seq 25); do
    sleep 0.2
    import -window "$window" -depth 8 "rgb:$after"
    cmp -s "$before" "$after" && break
    mv "$after" "$before"
  done
  convert -size "${width}x${height}" -depth 8 "rgb:$after" "$work/$1-window.png"
  if [ $((width % 320)) -eq 0 ] && [ $((width / 320 * 240)) -eq "$height" ]; then
    convert "$work/$1-window.png" -sample 320x240 "$work/$1.png"
    [ -z "${shots:-}" ] || cp "$work/$1.png" "$shots/$1.png"
  fi
}

# The number of pixels that differ between two pictures of the same size.
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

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

# The second whose menu the game drew: the first second from FIRST to LAST for which the top of
# the 320 x 240 shot SHOT (the demo maze) equals the menu the host build HOST_BUILD draws for that
# second with its desktop_frames tool. Prints it, or fails the test.
demo_maze_second() {
  local shot=$1 first=$2 last=$3 host_build=$4 second model
  convert "$shot" -crop 320x78+0+0 +repage "$work/demo-maze.png"
  for second in $(seq "$first" "$last"); do
    model=$work/model-$second
    mkdir -p "$model"
    [ -f "$model/menu.ppm" ] || (cd "$host_build" && ./tests/desktop_frames "$second" "$model" >/dev/null) ||
      fail "desktop_frames could not draw the menu for second $second"
    [ -f "$model/menu-top.png" ] || convert "$model/menu.ppm" -crop 320x78+0+0 +repage "$model/menu-top.png"
    if [ "$(differing_pixels "$work/demo-maze.png" "$model/menu-top.png")" = 0 ]; then
      echo "$second"
      return 0
    fi
  done
  fail "the demo maze in $shot matches the host's for no second from $first to $last"
}

# A PC's system as a Debian root, made (or kept) in FOLDER by scripts/debian-root: SUITE bullseye
# or bookworm, amd64, with the C library and its tools, libstdc++, zlib, bash, dash as /bin/sh,
# coreutils, grep, sed, base-files and, unless "no-sdl2" follows, SDL2 with its X11 back end and
# Mesa's OpenGL drivers (which render in software on Xvfb); /standin is where run_in_root mounts a
# folder of the test's.
pc_root() {
  local packages=(libc6 libstdc++6 zlib1g)
  [ "${3:-}" = no-sdl2 ] || packages+=(libsdl2-2.0-0)
  packages+=(libc-bin bash dash coreutils grep sed base-files)
  [ "${3:-}" = no-sdl2 ] || packages+=(libgl1 libglx-mesa0 libgl1-mesa-dri)
  scripts/debian-root "$1" amd64 "$2" "${packages[@]}" >"$work/debian-root.log" 2>&1 ||
    fail "cannot make the $1 amd64 root $2: $(tail -n 20 "$work/debian-root.log")"
  mkdir -p "$2/standin"
}

# Runs COMMAND... as root of a PC root's system, without being root here: in a user namespace of
# its own, chrooted into ROOT with the host's /dev and /proc and the folder FOLDER at /standin.
# The X server stays reachable through its abstract socket. With --session first, the command
# replaces the calling (sub)shell as the leader of a session of its own, whose process group a
# test can end whole. Usage: run_in_root [--session] ROOT FOLDER COMMAND...
run_in_root() {
  local session=()
  if [ "$1" = --session ]; then
    session=(exec setsid)
    shift
  fi
  "${session[@]}" unshare --user --map-root-user --mount --fork sh -c '
    mount --rbind /dev "$1/dev" && mount --rbind /proc "$1/proc" && mount --bind "$2" "$1/standin" || exit 1
    root=$1
    shift 2
    exec chroot "$root" "$@"' sh "$@"
}
