#!/usr/bin/env bash
# TANGLEWAY's Kodi add-on, game.libretro.tangleway, in Debian's Kodi 20 as a player meets it, in a
# 1280 x 720 x 24 Xvfb of its own: Kodi finds the add-on, game.libretro and the game are enabled
# and the game starts as a standalone game (JSON-RPC Player.Open game://game.libretro.tangleway);
# past Kodi's first-run controller help and game menu (Input.Select) the screen shows the game's
# menu, scaled to the screen's height (960 x 720, centred), equal to the menu the desktop build
# draws for the second the game started in, and still shows it a second's frames after the core
# began to send only repeats of its picture; Player.Stop returns to Kodi, which still answers
# (JSONRPC.Ping).
#
# Every step waits for what it checks, with a deadline. Kodi's debug log says when it has had the
# answer to each of its start-up questions; and the game's frames are counted by Kodi's rewind
# buffer, which keeps one state for each frame the core ran (up to its 60 s): Player.GetProperties
# gives their time, 1/60 s a frame. The core sends its whole picture in its first 180 frames,
# then only repeats.
#
# It plays nothing: Kodi gives games only controllers' input, never the keyboard, and a virtual
# controller needs /dev/uinput, which a test machine may not have.
#
# With ZIP, the add-on is installed as Kodi's "Install from zip file" installs it: the zip's one
# folder unpacked into the user's ~/.kodi/addons/, where Kodi's installer puts it and where Kodi
# then finds it. Kodi's installer is driven through a file browser that JSON-RPC cannot reach, so
# the test unpacks it there itself before Kodi starts; Kodi then finds it as it finds any add-on
# installed there, disabled until enabled. With --installed, the add-on is the one a system
# package installed (/usr/share/kodi/addons/game.libretro.tangleway/).
#
# Kodi runs as an unprivileged user with a private HOME (as root Kodi writes into the system's
# add-on folders): as root the test makes a system user for the run and removes it at the end;
# otherwise it runs Kodi as the calling user. Sound goes to an ALSA null device (KODI_AE_SINK=ALSA,
# the user's ~/.asoundrc), which spares the game ten seconds of waiting for a sound card. JSON-RPC
# goes over Kodi's web server, on 127.0.0.1 only; Kodi 20 cannot bind it to one address, so it asks
# for a user name and a password made up for the run, and Kodi's other listeners (zeroconf,
# WS-Discovery, the event server) are off. Kodi, Xvfb, the user and their files go at the end,
# whatever happened.
#
# HOST_BUILD is the desktop build (e.g. build/check) with tests/desktop_frames and
# tests/compare_frames built; FOLDER (made if missing) keeps the screenshots and Kodi's log when a
# step fails. Without Kodi installed it says so and skips, unless CI=true, where that fails.
# Usage: kodi_e2e.sh HOST_BUILD ZIP [FOLDER]
#        kodi_e2e.sh --installed HOST_BUILD [FOLDER]
set -euo pipefail
installed=false
if [ "${1:-}" = --installed ]; then
  installed=true
  shift
fi
if { $installed && [ $# -lt 1 ]; } || { ! $installed && [ $# -lt 2 ]; }; then
  sed -n '/^# Usage:/,/^#        /p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
host_build=$(readlink -f "$1")
shift
zip=
if ! $installed; then
  zip=$(readlink -f "$1")
  shift
fi
keep=${1:-}
id=game.libretro.tangleway

kodi_bin=$(dpkg -L kodi-bin 2>/dev/null | grep -m 1 '/kodi/kodi\.bin$' || true)
if [ -z "$kodi_bin" ] || [ ! -x "$kodi_bin" ] || [ ! -f /usr/share/kodi/addons/game.libretro/addon.xml ]; then
  message="Debian's kodi and kodi-game-libretro are not installed (scripts/install-deps kodi installs them)"
  if [ "${CI:-}" = true ]; then
    echo "kodi_e2e: $message" >&2
    exit 1
  fi
  echo "kodi_e2e: SKIPPED: $message"
  exit 0
fi

# shellcheck source=tests/support/x11.sh
. "$(dirname "$0")/../support/x11.sh"
for tool in curl jq unzip; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps kodi installs it)"
done
for tool in tests/desktop_frames tests/compare_frames; do
  [ -x "$host_build/$tool" ] || fail "$host_build/$tool is not built (build the desktop build's $(basename "$tool") first)"
done
if $installed; then
  [ -f "/usr/share/kodi/addons/$id/addon.xml" ] || fail "no system-wide add-on at /usr/share/kodi/addons/$id/"
else
  [ -f "$zip" ] || fail "no add-on zip at $zip"
fi
if [ -n "$keep" ]; then
  rm -f "$keep"/*.png "$keep/kodi.log"
fi

# The user Kodi runs as, its HOME, and what runs a command as that user.
user='' made_user='' home='' as_user=()
kodi_pid=
if [ "$(id -u)" -eq 0 ]; then
  home=$(mktemp -d /tmp/kodi-e2e-home.XXXXXX)
  user=tw-kodi-e2e-$$
  useradd --system --user-group --no-create-home --home-dir "$home" --shell /usr/sbin/nologin "$user" ||
    fail "useradd could not make the user $user for Kodi"
  made_user=$user
  chown "$user:" "$home"
  as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups --)
else
  user=$(id -un)
  home=$work/home
  mkdir -p "$home"
fi

# Kodi ends on TERM within a few seconds; one still running after 15 s is killed. Then whatever
# else the test's user still runs, the user and its HOME go.
end_kodi() {
  [ -z "$kodi_pid" ] || stop_program "$kodi_pid" 15
  kodi_pid=
  if [ -n "$made_user" ]; then
    local left
    for left in $(pgrep -u "$made_user" 2>/dev/null); do kill -KILL "$left" 2>/dev/null || true; done
    userdel "$made_user" 2>/dev/null || echo "kodi_e2e: userdel $made_user failed" >&2
    made_user=
    rm -rf "$home"
  fi
}
trap 'end_kodi; e2e_cleanup' EXIT

# A failing step keeps what the screen showed, every screenshot taken and Kodi's log.
fail() {
  echo "kodi_e2e: $*" >&2
  if [ -n "$keep" ] && [ -n "${work:-}" ]; then
    mkdir -p "$keep"
    [ -z "${DISPLAY:-}" ] || timeout 10 import -window root "$keep/at-failure.png" 2>/dev/null || true
    cp "$work"/*.png "$keep/" 2>/dev/null || true
    cp "$home/.kodi/temp/kodi.log" "$keep/kodi.log" 2>/dev/null || true
    echo "kodi_e2e: screenshots and Kodi's log kept in $keep" >&2
  fi
  exit 1
}

# A line of progress, with the seconds since the start.
step() { echo "kodi_e2e: ${SECONDS} s: $*"; }

kodi_log=$home/.kodi/temp/kodi.log
log_tail() { tail -n 15 "$kodi_log" 2>/dev/null || true; }

# The web server's port: a free one drawn from a high range, so that runs beside each other and
# other Kodis do not meet.
port=
for _ in $(seq 20); do
  candidate=$((20000 + RANDOM % 30000))
  ss -Hltn "sport = :$candidate" 2>/dev/null | grep -q . || { port=$candidate; break; }
done
[ -n "$port" ] || fail "no free port for Kodi's web server"
password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
# curl reads the credentials from a file of the test's own, not from its command line.
printf 'user = "kodi:%s"\n' "$password" >"$work/curl.cfg"
chmod 600 "$work/curl.cfg"

mkdir -p "$home/.kodi/userdata" "$home/.kodi/addons" "$home/runtime"
chmod 700 "$home/runtime"
cat >"$home/.kodi/userdata/guisettings.xml" <<EOF
<settings version="2">
    <setting id="services.webserver">true</setting>
    <setting id="services.webserverport">$port</setting>
    <setting id="services.webserverauthentication">true</setting>
    <setting id="services.webserverusername">kodi</setting>
    <setting id="services.webserverpassword">$password</setting>
    <setting id="services.zeroconf">false</setting>
    <setting id="services.wsdiscovery">false</setting>
    <setting id="services.esenabled">false</setting>
    <setting id="services.upnp">false</setting>
    <setting id="general.addonupdates">2</setting>
    <setting id="screensaver.mode"></setting>
    <setting id="gamesgeneral.enablerewind">true</setting>
    <setting id="gamesgeneral.rewindtime">60</setting>
</settings>
EOF
# Debug logging, for the lines that say when Kodi has had an answer to a start-up question.
printf '<advancedsettings>\n    <loglevel>1</loglevel>\n</advancedsettings>\n' >"$home/.kodi/userdata/advancedsettings.xml"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$home/.asoundrc"
if ! $installed; then
  # As Kodi's installer does: the zip holds one folder, the add-on's id, unpacked as it is.
  top=$(unzip -Z1 "$zip" | cut -d/ -f1 | sort -u)
  [ "$top" = "$id" ] || fail "$zip holds $(echo "$top" | paste -sd ' '), not the one folder $id/"
  unzip -q "$zip" -d "$home/.kodi/addons"
fi
[ -z "$made_user" ] || chown -R "$user:" "$home"

# Kodi's JSON-RPC: METHOD and its PARAMS (a JSON object), printing the result; fails with Kodi's
# error.
rpc() {
  local body reply
  body=$(jq -cn --arg method "$1" --argjson params "${2:-{\}}" '{jsonrpc: "2.0", id: 1, method: $method, params: $params}')
  reply=$(curl -sS --max-time 15 -K "$work/curl.cfg" -H 'Content-Type: application/json' -d "$body" \
    "http://127.0.0.1:$port/jsonrpc" 2>&1) || { echo "$reply"; return 1; }
  jq -ec '.result' <<<"$reply" 2>/dev/null || { echo "$reply"; return 1; }
}
window_id() { rpc GUI.GetProperties '{"properties": ["currentwindow"]}' | jq -r '.currentwindow.id'; }
kodi_running() { kill -0 "$kodi_pid" 2>/dev/null || fail "Kodi ended: $(log_tail)"; }
log_says() { grep -qF -- "$1" "$kodi_log" 2>/dev/null; }

# A deadline SECONDS from now, and whether it has passed (with Kodi still running).
deadline_in() { deadline=$((SECONDS + $1)); }
in_time() { kodi_running; [ "$SECONDS" -lt "$deadline" ]; }

# The frames the game has run in Kodi's player $player, from the time its rewind buffer holds.
frames_run() {
  local properties
  properties=$(rpc Player.GetProperties "{\"playerid\": $player, \"properties\": [\"time\"]}") ||
    fail "Player.GetProperties failed: $properties"
  jq -r '(((.time.hours * 60 + .time.minutes) * 60 + .time.seconds) * 1000 + .time.milliseconds) * 60 / 1000 | round' <<<"$properties"
}

start_xvfb 1280x720
step "Xvfb at 1280 x 720 x 24 on $DISPLAY"
# The server's cookie, in a copy Kodi's user alone can read.
cookie=$XAUTHORITY
[ -z "$made_user" ] || cookie=$(xauthority_for "$user")

(cd "$home" && exec "${as_user[@]}" env -i HOME="$home" USER="$user" DISPLAY="$DISPLAY" XAUTHORITY="$cookie" PATH=/usr/bin:/bin \
  LANG=C.UTF-8 XDG_RUNTIME_DIR="$home/runtime" KODI_AE_SINK=ALSA "$kodi_bin" --windowing=x11) >"$work/kodi.out" 2>&1 &
kodi_pid=$!
deadline_in 60
until [ "$(rpc JSONRPC.Ping 2>/dev/null)" = '"pong"' ]; do
  in_time || fail "Kodi's JSON-RPC did not answer on 127.0.0.1:$port within 60 s: $(log_tail)"
  sleep 0.1
done
step "Kodi $(rpc Application.GetProperties '{"properties": ["version"]}' | jq -r '"\(.version.major).\(.version.minor)"') answers JSON-RPC as $user"

# Kodi asks at start-up, one after the other, whether to enable each add-on it found disabled
# (not on every start), and its log says "DisabledReason for ID updated" once it has the answer.
# Each question is answered No (Back) until every add-on disabled now has had its answer; the
# game and game.libretro are enabled after that, so that no answer can disable them again.
disabled=$(rpc Addons.GetAddons '{"enabled": false}') || fail "Addons.GetAddons failed: $disabled"
disabled=$(jq -r '.addons[]?.addonid' <<<"$disabled")
deadline_in 60
while :; do
  unanswered=
  for addon in $disabled; do
    log_says "CAddonMgr: DisabledReason for $addon updated" || unanswered+=" $addon"
  done
  window=$(window_id) || fail "GUI.GetProperties failed: $window"
  [ -n "$unanswered" ] || [ "$window" = 10100 ] || break
  in_time || fail "Kodi asked no question or had no answer about$unanswered within 60 s (window $window)"
  [ "$window" != 10100 ] || rpc Input.Back >/dev/null
  sleep 0.1
done
step "Kodi's start-up questions answered for $(echo "$disabled" | paste -sd ' ')"

details=$(rpc Addons.GetAddonDetails "{\"addonid\": \"$id\", \"properties\": [\"path\", \"version\", \"enabled\"]}") ||
  fail "Kodi does not know the add-on $id: $details; $(log_tail)"
path=$(jq -r '.addon.path' <<<"$details")
if $installed; then
  [ "$path" = "/usr/share/kodi/addons/$id/" ] || fail "Kodi took the add-on from $path, not /usr/share/kodi/addons/$id/"
else
  [ "$path" = "$home/.kodi/addons/$id/" ] || fail "Kodi took the add-on from $path, not $home/.kodi/addons/$id/"
fi
step "Kodi found $id $(jq -r '.addon.version' <<<"$details") in $path"

for addon in game.libretro "$id"; do
  result=$(rpc Addons.SetAddonEnabled "{\"addonid\": \"$addon\", \"enabled\": true}") ||
    fail "Kodi did not enable $addon: $result"
  enabled=$(rpc Addons.GetAddonDetails "{\"addonid\": \"$addon\", \"properties\": [\"enabled\"]}" | jq -r '.addon.enabled')
  [ "$enabled" = true ] || fail "$addon is still disabled after Addons.SetAddonEnabled"
done
step "game.libretro and $id enabled"

first_second=$(date +%s)
result=$(rpc Player.Open "{\"item\": {\"file\": \"game://$id\"}}") || fail "Player.Open did not start the game: $result"
deadline_in 20
until log_says "AddOnLog: $id: CGameEngine Init"; do
  log_says "VFS support doesn't match" && fail "game.libretro refused the core: $(log_tail)"
  in_time || fail "the game did not start in Kodi within 20 s: $(log_tail)"
  sleep 0.1
done
log_says 'RetroPlayer[PLAYER]: Opening standalone' || fail "Kodi did not open the game as a standalone game: $(log_tail)"
last_second=$(date +%s)
players=$(rpc Player.GetActivePlayers) || fail "Player.GetActivePlayers failed: $players"
player=$(jq -r '.[0].playerid // empty' <<<"$players")
[ -n "$player" ] || fail "Kodi has no active player for the game"
step "Kodi opened the standalone game; the game started"

# Past the first-run controller help and the game menu, which keep the game paused (Select on
# each), until the full-screen game is in front and running: the core ran 30 frames while it
# stayed there. Home, still in front while Kodi brings the game up, is left alone.
deadline_in 30
front_from=
while :; do
  window=$(window_id) || fail "GUI.GetProperties failed: $window"
  case $window in
    12906)
      [ -n "$front_from" ] || front_from=$(frames_run)
      [ "$(frames_run)" -lt $((front_from + 30)) ] || break
      ;;
    10000) front_from= ;;
    *) rpc Input.Select >/dev/null; front_from= ;;
  esac
  in_time || fail "the game was not in front and running within 30 s (window $window)"
  sleep 0.1
done
step "the game is in front and running"

# The game's picture on the screen. Kodi shows the core's 4:3 picture at the largest size the
# 1280 x 720 screen holds, centred: 960 x 720 from (160, 0), each of the core's pixels a 3 x 3
# block, smoothed by Kodi's bilinear scaling; the bands on either side are black. The rule: the
# lit part of the screen (brighter than 10 %) must lie inside that box, where the lit part of the
# desktop's menu lies, three times as large, to within two pixels (smoothing spreads edges by one);
# the box is read back at the centre of each block, where bilinear scaling gives back the core's
# pixel itself (to within rounding), as a 320 x 240 picture.
# Its demo maze (rows 0 to 77, without text) must equal the desktop's of one second from the
# game's start, to within 10 % a channel; then the whole picture that desktop frame, by
# compare_frames (the same pixels outside texts, each word within a pixel of the desktop's: the
# core's font is rasterised by stb_truetype, the desktop's by FreeType).
shot() { timeout 10 import -window root -depth 8 "$work/$1-screen.png" 2>/dev/null; }
read_picture() {
  convert "$work/$1-screen.png" -crop 960x720+160+0 +repage -sample 320x240 -depth 8 "$work/$1.png"
}
# The lit box of a picture as "WIDTH HEIGHT X Y".
lit_box() { convert "$1" -fuzz 10% -format '%@' info: 2>/dev/null | sed 's/[x+]/ /g'; }
desktop_second=
menu_shown() {
  shot "$1" || return 1
  local screen game second
  read -r -a screen <<<"$(lit_box "$work/$1-screen.png")"
  [ "${#screen[@]}" = 4 ] || return 1
  read_picture "$1"
  for second in $(seq "$first_second" "$last_second"); do
    mkdir -p "$work/desktop-$second"
    [ -f "$work/desktop-$second/menu.ppm" ] || (cd "$host_build" && ./tests/desktop_frames "$second" "$work/desktop-$second" >/dev/null) ||
      fail "desktop_frames could not draw the menu for second $second"
    read -r -a game <<<"$(lit_box "$work/desktop-$second/menu.ppm")"
    # The lit box, three times as large, from (160, 0).
    local i expected=("$((game[0] * 3))" "$((game[1] * 3))" "$((160 + game[2] * 3))" "$((game[3] * 3))")
    for i in 0 1 2 3; do
      [ $((screen[i] - expected[i])) -le 2 ] && [ $((expected[i] - screen[i])) -le 2 ] || continue 2
    done
    convert "$work/$1.png" -crop 320x78+0+0 +repage "$work/$1-top.png"
    convert "$work/desktop-$second/menu.ppm" -crop 320x78+0+0 +repage "$work/desktop-$second/top.png"
    [ "$(compare -fuzz 10% -metric AE "$work/$1-top.png" "$work/desktop-$second/top.png" null: 2>&1)" = 0 ] || continue
    desktop_second=$second
    return 0
  done
  return 1
}
deadline_in 20
until menu_shown menu; do
  in_time || fail "the screen does not show the game's menu as the desktop draws it for a second from $first_second to $last_second, 960 x 720 from (160, 0), within 20 s"
  sleep 0.1
done
shown_at=$(frames_run)
convert "$work/menu.png" "$work/menu.ppm"
"$host_build/tests/compare_frames" menu "$work/menu.ppm" "$work/desktop-$desktop_second/menu.ppm" ||
  fail "the game's menu on the screen differs from the desktop's of second $desktop_second (compare_frames)"
step "the screen shows the game's menu at 960 x 720, equal to the desktop's of second $desktop_second (frame $shown_at)"

# From its 180th frame on, the core only repeats its picture: Kodi still shows it a second's
# frames after that, and a second's frames after it was first seen.
later_at=$((shown_at > 180 ? shown_at + 60 : 240))
deadline_in 30
until [ "$(frames_run)" -ge "$later_at" ]; do
  in_time || fail "the game did not run to frame $later_at within 30 s (it is at frame $(frames_run))"
  sleep 0.1
done
shot later || fail "no screenshot of the screen"
read_picture later
differ=$(compare -fuzz 10% -metric AE "$work/later.png" "$work/menu.png" null: 2>&1 || true)
[ "$differ" = 0 ] || fail "at frame $later_at $differ pixels of the game's picture differ from its menu"
step "at frame $later_at, while the core only repeats its picture, the screen still shows the menu"

result=$(rpc Player.Stop "{\"playerid\": $player}") || fail "Player.Stop failed: $result"
deadline_in 10
until [ "$(rpc Player.GetActivePlayers)" = '[]' ] && window=$(window_id) && [ "$window" != 12906 ]; do
  in_time || fail "the game still plays, or is still in front, 10 s after Player.Stop"
  sleep 0.1
done
log_says "AddOnLog: $id: CGameEngine Cleanup" || fail "the game did not end its screens: $(log_tail)"
[ "$(rpc JSONRPC.Ping)" = '"pong"' ] || fail "Kodi does not answer after the game stopped"
step "Player.Stop returned to Kodi (window $window), which still answers"
echo "kodi_e2e: the add-on ran in Kodi $($installed && echo 'as installed system-wide' || echo "from $(basename "$zip")"): the game's menu shown as the desktop's, kept, and stopped, in ${SECONDS} s"
