# Shared by the end-to-end tests: a private Xvfb, the real game in it, key taps and screenshots.
# Sourced; the caller sets "game" (the executable) and may set "shots" (a folder to keep shots in).
# TANGLEWAY_SDL (set by CTest: compat or classic) names the SDL 1.2 the game must have loaded.
# Nothing here waits for a fixed time: every wait polls for what it waits for, until a deadline
# ($e2e_deadline seconds) after which the test fails saying what did not happen.

work=$(mktemp -d)
xvfb_pid=
wm_pid=
game_pid=
window=
# Where shoot saves its pictures.
shot_dir=$work
e2e_deadline=30
e2e_cleanup() {
  # A game stopped for a tap is let go on first, so that it can end.
  [ -n "$game_pid" ] && kill -CONT "$game_pid" 2>/dev/null && kill "$game_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap e2e_cleanup EXIT
fail() { echo "$(basename "$0"): $*" >&2; exit 1; }

# Runs COMMAND... until it succeeds, polling every 0.05 s, for at most $e2e_deadline seconds;
# returns 1 if it never did.
poll() {
  local deadline=$((SECONDS + e2e_deadline))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# Polls COMMAND... as poll does; past the deadline the test fails with "WHAT within N s" (WHAT
# says what did not happen). Usage: wait_until WHAT COMMAND...
wait_until() {
  local what=$1
  shift
  poll "$@" || fail "$what within $e2e_deadline s"
}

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

# Starts an X server of our own, whatever DISPLAY says, with a screen of WIDTHxHEIGHT (640x480),
# and returns once it takes clients. Xvfb picks a display number no other server holds, here or
# in another session's namespaces (-displayfd), and names it only once it is ready; it never
# resets (-noreset: by default a server resets when its last client leaves, and turns away
# whoever connects meanwhile).
# The server lets in only clients that hold its cookie: a fresh one in $work/Xauthority (mode
# 600, exported as XAUTHORITY), so no other user of the machine can type into the program under
# test or look at it. A program run as another user needs a copy it can read (xauthority_for).
start_xvfb() {
  local size=${1:-640x480} number cookie
  command -v xauth >/dev/null || fail "xauth is missing (scripts/install-deps test installs it)"
  cookie=$(mcookie)
  # The server takes every cookie of its file, whatever display the entry names.
  (umask 077 && : >"$work/Xvfb-auth")
  xauth -q -f "$work/Xvfb-auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
  rm -f "$work/xvfb-display"
  mkfifo "$work/xvfb-display"
  Xvfb -displayfd 3 -noreset -auth "$work/Xvfb-auth" -screen 0 "${size}x24" -nolisten tcp \
    3>"$work/xvfb-display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  read -r -t "$e2e_deadline" number <"$work/xvfb-display" ||
    fail "Xvfb did not start within $e2e_deadline s: $(cat "$work/xvfb.log")"
  export DISPLAY=:$number
  export XAUTHORITY=$work/Xauthority
  add_cookie "$DISPLAY" "$cookie" "$XAUTHORITY"
  # X11 only: the classic SDL 1.2 would otherwise fall back to a text-mode driver when it
  # cannot reach the server.
  export SDL_VIDEODRIVER=x11
}

# Writes FILE (mode 600) holding COOKIE for DISPLAY, for any host name: a client in a chroot or
# a namespace of its own finds it too.
add_cookie() {
  local display=$1 cookie=$2 file=$3 entry
  (umask 077 && : >"$file")
  xauth -q -f "$file" add "$display" MIT-MAGIC-COOKIE-1 "$cookie"
  entry=$(xauth -q -f "$file" nlist "$display")
  sed 's/^..../ffff/' <<<"$entry" | xauth -q -f "$file" nmerge -
}

# Checks that our X server turns away a client without its cookie.
expect_cookie_required() {
  : >"$work/no-cookie"
  ! XAUTHORITY=$work/no-cookie xdotool getdisplaygeometry >/dev/null 2>&1 ||
    fail "the X server on $DISPLAY let in a client without its cookie"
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

# Starts a window manager on our X server, as a desktop has (fullscreen is asked of it), and
# returns once it has started: openbox runs its --startup command when it has set itself up and
# taken the windows already there, just before it handles events. It names itself on the root
# window much earlier; a window mapped between the two may never be managed (it stays unmapped,
# and the classic SDL 1.2 waits for its window to map for ever).
start_wm() {
  command -v openbox >/dev/null || fail "openbox is missing (scripts/install-deps test installs it)"
  rm -f "$work/wm-started"
  HOME="$work" openbox --sm-disable --startup "touch '$work/wm-started'" >"$work/wm.log" 2>&1 &
  wm_pid=$!
  wait_until "openbox did not start" wm_ready
}
wm_ready() {
  kill -0 "$wm_pid" 2>/dev/null || fail "openbox ended as it started: $(cat "$work/wm.log")"
  [ -e "$work/wm-started" ] && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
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
  poll window_is "$1 $2" || fail "the window did not become $1 x $2 within $e2e_deadline s: it is $(window_size)"
}
window_is() { [ "$(window_size)" = "$1" ]; }

# Checks that the game loaded the SDL 1.2 its run is meant to have.
expect_sdl() {
  local loaded
  loaded=$(grep -o '/[^ ]*libSDL-1\.2\.so[^ ]*' "/proc/$game_pid/maps" | sort -u)
  case "${TANGLEWAY_SDL:-}" in
    compat) [[ "$loaded" == */sdl12-compat/* ]] || fail "the game did not load sdl12-compat: $loaded" ;;
    classic) [[ -n "$loaded" && "$loaded" != *sdl12-compat* ]] || fail "the game did not load the classic SDL 1.2: $loaded" ;;
  esac
}

# Waits until the game has written "CGameEngine Init" to TRACE: its window is then made and
# shown. PID is a process that runs while the game does (the game, or its launcher).
wait_for_game_start() {
  poll game_started "$1" "$2" ||
    fail "the game did not start within $e2e_deadline s (no \"CGameEngine Init\" in $1; in the kernel at $(cat "/proc/$2/wchan" 2>/dev/null)): $(cat "$1" "$work/err.txt" 2>/dev/null)"
}
game_started() {
  grep -qx 'CGameEngine Init' "$1" 2>/dev/null && return 0
  kill -0 "$2" 2>/dev/null || fail "the game ended before it started: $(cat "$1" "$work/err.txt" 2>/dev/null)"
  return 1
}

# Sets window to the game's window, once it is shown (the only one named TANGLEWAY).
find_window() { wait_until "no TANGLEWAY window showed on $DISPLAY" window_shown; }
window_shown() {
  window=$(xdotool search --onlyvisible --name '^TANGLEWAY$' 2>/dev/null) && [ "$(wc -l <<<"$window")" = 1 ]
}

# Starts the game where its fonts folder is, as the play command does, and waits until its
# window has the focus and shows the menu.
start_game() {
  (cd "$(dirname "$game")" && exec "$game") >"$work/out.txt" 2>"$work/err.txt" &
  game_pid=$!
  wait_for_game_start "$work/out.txt" "$game_pid"
  find_window
  focus_window 160 120
  wait_for_shot menu "the menu" shows_menu menu 0
  expect_sdl
}

# Puts the pointer at X, Y in the game's window and gives the window the focus: keys reach only
# a focused window.
focus_window() {
  xdotool mousemove --window "$window" "$1" "$2"
  xdotool windowfocus "$window" || fail "xdotool could not give the TANGLEWAY window the focus"
  wait_until "the TANGLEWAY window did not take the focus" window_focused
}
window_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]; }

# Taps KEY: a press and its release that reach the game together. The game takes one event a
# pass, so it takes the press on one pass (a step) and the release on the next: exactly one step,
# however loaded the machine. xdotool sends the release only after the press has made a round
# trip to the X server, which a loaded machine can stretch past a pass (the game would take
# the press alone and step again while the key seems held); so the game is stopped while both
# are sent, until the X server has answered a request sent after them (it has then passed both
# on), and goes on with both waiting for it. The caller waits for what the tap must do.
tap() {
  freeze_game
  xdotool key --delay 0 "$1" getwindowfocus >/dev/null
  kill -CONT "$game_pid"
}

# Whether the game is waiting out a frame, asleep in SDL_Delay: it has done all it had to do
# with the X server in this pass.
game_waiting_out_frame() {
  case "$(cat /proc/"$game_pid"/wchan 2>/dev/null)" in *nanosleep*) return 0 ;; esac
  return 1
}

# Whether no window of the game's X client that covers the whole screen (the classic SDL 1.2's
# fullscreen window, a child of the root) is shown.
no_fullscreen_window_shown() {
  local size id
  size=$(xdotool getdisplaygeometry | tr ' ' x)
  for id in $(xwininfo -root -children | awk -v at=" ${size}+0+0 " 'index($0, at) { print $1 }'); do
    # An X client's windows share the high bits of their ids (the server's client mask).
    [ $((id >> 21)) = $((window >> 21)) ] || continue
    xwininfo -id "$id" | grep -q IsViewable && return 1
  done
  return 0
}

# Stops the game (SIGSTOP), and returns once every thread of it has stopped.
freeze_game() {
  kill -STOP "$game_pid"
  wait_until "the game did not stop" game_stopped
}
game_stopped() {
  awk '{ sub(/.*\) /, ""); if ($1 != "T" && $1 != "t") running = 1 } END { exit running }' /proc/"$game_pid"/task/*/stat
}

# Takes the steps STEPS (KEY@X,Y, as maze_route --squares prints them): taps each KEY, then
# waits until the player shows on the square at (X, Y) of the game's screen, which the window
# shows at the largest whole factor that fits it, centred.
walk() {
  local step width height k left top
  read -r width height < <(window_size)
  k=$((width / 320 < height / 240 ? width / 320 : height / 240))
  left=$(((width - 320 * k) / 2 + k / 2)) top=$(((height - 240 * k) / 2 + k / 2))
  for step in $1; do
    local x=${step#*@} y
    y=${x#*,} x=${x%,*}
    tap "${step%@*}"
    wait_until "the player did not show on ($x, $y) after ${step%@*}" \
      window_pixel_is $((left + x * k)) $((top + y * k)) ff0000
  done
}

# Whether the window's pixel X, Y has the colour rrggbb (one small shot).
window_pixel_is() {
  [ "$(import -window "$window" -crop "1x1+$1+$2" -depth 8 rgb:- 2>/dev/null | od -An -tx1 | tr -d ' \n')" = "$3" ]
}

# The hex colour RRGGBB of a pixel of a screenshot.
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }

# Whether every pixel X,Y of the screenshot SHOT has the colour RRGGBB given with it, read in one
# pass. Usage: pixels_are SHOT X,Y=RRGGBB...
pixels_are() {
  local shot=$1 format= expected= actual probe
  shift
  for probe in "$@"; do
    format+="%[hex:p{${probe%=*}}] "
    expected+="${probe#*=} "
  done
  actual=$(convert "$shot" -format "$format" info:) || return 1
  [ "$(sed -E 's/([0-9A-F]{6})[0-9A-F]* /\1 /g' <<<"$actual")" = "$expected" ]
}

# Pixels that are not black in a box of a 320 x 240 shot: SHOT X Y WIDTH HEIGHT.
lit_in() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fill white +opaque black -format '%[fx:int(mean*w*h+0.5)]' info:
}

# The rows of the menu's entries, FACILE to EXIT; the highlighted one has its "[" at x 120.
menu_rows=(115 125 135 145 155 165 175 205)

# Whether the 320 x 240 shot SHOT shows the menu (the demo maze's corner walls and player) with
# entry ENTRY (0 FACILE to 7 EXIT) highlighted, and no other.
shows_menu() {
  local shot=$shot_dir/$1.png entry=$2
  [ -f "$shot" ] && pixels_are "$shot" 130,20=FFFFFF 173,63=FFFFFF 133,23=FF0000 || return 1
  highlight_on "$shot" "$entry"
}
highlight_on() {
  local lit
  lit=$(lit_in "$1" 120 "${menu_rows[$2]}" 6 8)
  [ "$lit" -gt 0 ] && [ "$(lit_in "$1" 120 110 6 105)" = "$lit" ]
}

# Whether the 320 x 240 shot NAME shows a completed maze on its bottom line: MAZE COMPLETE --
# [START] from x 70 (PRESS [SELECT] TO QUIT, shown until then, starts at x 5).
shows_complete() {
  [ -f "$shot_dir/$1.png" ] && [ "$(lit_in "$shot_dir/$1.png" 0 225 68 14)" -eq 0 ] &&
    [ "$(lit_in "$shot_dir/$1.png" 70 225 120 14)" -gt 0 ]
}

# Whether the 320 x 240 shot SHOT shows the play screen: the board's top-left wall at (121, 81)
# and the player on room (1, 1).
shows_play() { [ -f "$shot_dir/$1.png" ] && pixels_are "$shot_dir/$1.png" 121,81=FFFFFF 120,81=000000 128,88=FF0000; }

# Takes one screenshot of the window: $shot_dir/NAME-window.png. A window that shows the game's
# 320 x 240 screen a whole number of times larger is also saved at the game's size, one pixel of
# each block, as $shot_dir/NAME.png (and in $shots, if set).
shoot() {
  local width height
  read -r width height < <(window_size) || return 1
  rm -f "$shot_dir/$1.png"
  import -window "$window" -depth 8 "$shot_dir/$1-window.png" 2>/dev/null || return 1
  if [ $((width % 320)) -eq 0 ] && [ $((width / 320 * 240)) -eq "$height" ]; then
    convert "$shot_dir/$1-window.png" -sample 320x240 "$shot_dir/$1.png"
    [ -z "${shots:-}" ] || cp "$shot_dir/$1.png" "$shots/$1.png"
  fi
}

# Takes screenshots (shoot NAME, or $shot_command NAME where a test sets one) until CHECK...
# holds for one; fails saying WHAT did not show by the deadline. Usage: wait_for_shot NAME WHAT CHECK...
wait_for_shot() {
  local name=$1 what=$2
  shift 2
  wait_until "$what did not show ($shot_dir/$name-window.png is the last shot)" shot_shows "$name" "$@"
}
shot_shows() { "${shot_command:-shoot}" "$1" && "${@:2}"; }

# The number of pixels that differ between two pictures of the same size.
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# Whether two pictures are the same, pixel for pixel.
same_picture() { [ "$(differing_pixels "$1" "$2")" = 0 ]; }

# Waits for the game to end by itself and checks its status and standard output.
expect_end() {
  local expected=$1 status=0
  wait_until "the game did not end" process_gone "$game_pid"
  wait "$game_pid" || status=$?
  game_pid=
  [ "$status" -eq 0 ] || fail "the game exited with status $status: $(cat "$work/err.txt")"
  local actual
  actual=$(cat "$work/out.txt")
  [ "$actual" = "$expected" ] || fail "standard output was:
$actual"
}
process_gone() { ! kill -0 "$1" 2>/dev/null; }

# From the menu with FACILE highlighted, goes down to EXIT (each Down moving the highlight one
# entry) and chooses it.
choose_exit_going_down() {
  local entry
  for entry in 1 2 3 4 5 6 7; do
    tap Down
    wait_for_shot menu "the highlight on entry $entry" shows_menu menu "$entry"
  done
  tap z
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
    if same_picture "$work/demo-maze.png" "$model/menu-top.png"; then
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
# The X server stays reachable through its abstract socket; a program there finds its cookie in
# a copy under FOLDER (standin_xauthority). With --session first, the command replaces the
# calling (sub)shell as the leader of a session of its own, whose process group a test can end
# whole. Usage: run_in_root [--session] ROOT FOLDER COMMAND...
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

# Copies our server's cookie into FOLDER (the one run_in_root mounts at /standin) as
# FOLDER/Xauthority, mode 600.
standin_xauthority() { install -m 600 "$XAUTHORITY" "$1/Xauthority"; }
