#!/usr/bin/env bash
# The Debian package as a player meets it. Builds it (scripts/package) and runs lintian, then
# installs it: for real with apt under CI (CI=true: a throwaway machine, as root); anywhere else
# as an extracted copy laid over /usr in a private mount namespace, seen only by the commands
# this test runs there, so nothing on the machine changes. Then tangleway, started from another
# folder, shows the menu in Xvfb at whatever whole scale its window has; man finds tangleway(6);
# the menu entry validates. Last, the package is removed and nothing of it is left under /usr.
# Usage: tests/package/package_test.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD

. scripts/lib/common.sh
. tests/support/x11.sh

arch=$(dpkg --print-architecture)
version=$(project_version)
deb="$repo/dist/tangleway_${version}_${arch}.deb"
ours() { { find /usr -iname '*tangleway*' 2>/dev/null || true; } | LC_ALL=C sort; }
before=$(ours)

echo "== build"
rm -f "$deb"
bash scripts/package >"$work/package.log" 2>&1 || { cat "$work/package.log" >&2; fail "scripts/package failed"; }
[ -f "$deb" ] || fail "scripts/package made no $deb (version $version from CMakeLists.txt)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not the project's ($version)"

echo "== lintian"
lintian --fail-on error,warning,info --display-info "$deb" 2>&1 | grep -v '^running with root privileges' \
  || [ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports the tags above"

echo "== contents"
depends=$(dpkg-deb -f "$deb" Depends)
for dependency in fonts-proggy libsdl1.2-compat libsdl1.2debian libsdl-ttf2.0-0 libsdl-image1.2 libc6; do
  grep -Eq "(^|, )$dependency( |,|$)" <<<"$depends" || fail "Depends lacks $dependency: $depends"
done
dpkg-deb -c "$deb" | awk '{ print $1, $6 }' >"$work/contents"
listed() { grep -Eq "^$1 \\.$2\$" "$work/contents" || fail "the package has no $2"; }
listed -rwxr-xr-x /usr/games/tangleway
listed -rwxr-xr-x /usr/lib/games/tangleway/tangleway
listed lrwxrwxrwx /usr/share/games/tangleway/fonts/visitor2.ttf
listed -rw-r--r-- /usr/share/applications/tangleway.desktop
listed -rw-r--r-- /usr/share/man/man6/tangleway.6.gz
listed -rw-r--r-- /usr/share/doc/tangleway/copyright
mkdir "$work/extracted"
dpkg-deb -x "$deb" "$work/extracted"
# The game's own files under the licence its LICENSE gives (Expat is Debian's name for the MIT
# licence), held by the authors it names.
copyright="$work/extracted/usr/share/doc/tangleway/copyright"
game_files=$(awk '/^Files: \*$/ { on = 1 } on && /^$/ { exit } on' "$copyright")
grep -qx 'License: Expat' <<<"$game_files" || fail "the copyright file does not give the game's files as Expat: $game_files"
holder=$(sed -n 's/^Copyright (c) //p' "$repo/LICENSE")
grep -qx "Copyright: $holder" <<<"$game_files" || fail "the copyright file does not name '$holder' as LICENSE does"
for size in 32 48 64 128; do
  icon="$work/extracted/usr/share/icons/hicolor/${size}x${size}/apps/tangleway.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  [ "$(identify -format '%m %wx%h' "$icon")" = "PNG ${size}x${size}" ] || fail "the ${size}x${size} icon is $(identify "$icon")"
  # The game's maze colours: white walls, the red player, the open exit in green.
  for colour in '#FFFFFF' '#FF0000' '#00FF00'; do
    convert "$icon" -alpha off -fill black +opaque "$colour" -format '%[fx:maxima]' info: | grep -qx 1 ||
      fail "the ${size}x${size} icon has no $colour square of the maze"
  done
done
font_link=$(readlink "$work/extracted/usr/share/games/tangleway/fonts/visitor2.ttf")
font_target=$(readlink -m "/usr/share/games/tangleway/fonts/$font_link")
[ "$(dpkg-query -S "$font_target" 2>/dev/null | cut -d: -f1)" = fonts-proggy ] ||
  fail "the font links to $font_target, which is no file of fonts-proggy"

echo "== install"
if [ "${CI:-}" = true ]; then
  [ "$(id -u)" -eq 0 ] || fail "under CI the package is installed for real, which needs root"
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get install $deb failed"; }
  in_usr=()
else
  # /usr as it would be with the package installed, for the commands started through in_usr only.
  root="$work/extracted"
  chmod 755 "$work"
  map=(--map-root-user)
  [ "$(id -u)" -eq 0 ] && map=()
  in_usr=(unshare "${map[@]}" --mount -- sh -c 'mount -t overlay overlay -o "lowerdir=$0/usr:/usr" /usr && exec "$@"' "$root")
  "${in_usr[@]}" test -x /usr/games/tangleway ||
    fail "could not lay the extracted package over /usr in a private mount namespace (unshare and overlayfs; user namespaces when not root)"
fi

echo "== play"
start_xvfb 1280x1024 # room for a window scaled up to 4 times
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && exec "${in_usr[@]}" /usr/games/tangleway) >"$work/out.txt" 2>"$work/err.txt" &
game_pid=$!
wait_for_game_start "$work/out.txt" "$game_pid"
find_window
focus_window 10 10

# The wrapper ran the game from its data folder, on sdl12-compat's SDL 1.2.
[ "$(readlink "/proc/$game_pid/cwd")" = /usr/share/games/tangleway ] ||
  fail "the game runs in $(readlink "/proc/$game_pid/cwd"), not its data folder"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
grep -q " /usr/lib/$multiarch/sdl12-compat/libSDL-1\.2\.so" "/proc/$game_pid/maps" ||
  fail "the game did not load sdl12-compat's libSDL-1.2.so.0"

# The window shows the 320x240 screen enlarged by a whole factor.
read -r width height < <(window_size)
scale=$((width / 320))
[ "$scale" -ge 1 ] && [ "$width" -eq $((320 * scale)) ] && [ "$height" -eq $((240 * scale)) ] ||
  fail "the window is ${width}x${height}, not 320x240 times a whole factor"

# The menu: its demo maze where it belongs, FACILE highlighted, and the title written, so the font
# was found through the link.
wait_for_shot menu "the menu (scale $scale)" shows_menu menu 0
pixels_are "$work/menu.png" 129,19=000000 || fail "the demo maze does not start at (130, 20) (scale $scale)"
[ "$(lit_in "$work/menu.png" 120 78 80 14)" -gt 0 ] || fail "no title text on the menu: the font did not load"

choose_exit_going_down
expect_end $'CGameEngine Init\nCMenuState Cleanup\nCGameEngine Cleanup'
echo "package_test: tangleway started from $work/elsewhere showed the menu at scale $scale and ended with status 0"

echo "== manual page and menu entry"
page=$("${in_usr[@]}" man -w 6 tangleway) || fail "man -w 6 tangleway found no page"
[ "$page" = /usr/share/man/man6/tangleway.6.gz ] || fail "man -w 6 tangleway found $page"
"${in_usr[@]}" env MANPAGER=cat MANWIDTH=80 man 6 tangleway 2>"$work/man.err" >"$work/man.txt"
for section in NAME SYNOPSIS DESCRIPTION CONTROLS FILES 'EXIT STATUS'; do
  grep -q "^$section" "$work/man.txt" || fail "the manual page has no $section section"
done
[ ! -s "$work/man.err" ] || fail "man reported: $(cat "$work/man.err")"
"${in_usr[@]}" desktop-file-validate /usr/share/applications/tangleway.desktop ||
  fail "desktop-file-validate rejects tangleway.desktop"
grep -qx 'Categories=Game;.*' "$work/extracted/usr/share/applications/tangleway.desktop" ||
  fail "tangleway.desktop is not in the Games category"

echo "== remove"
if [ "${CI:-}" = true ]; then
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 remove -y -qq tangleway >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get remove tangleway failed"; }
fi
# Every file and link of the package, and its own folders, are gone (nothing was there before).
while read -r entry; do
  path=${entry#./}
  case "$path" in
    usr/games/tangleway | usr/lib/games/tangleway* | usr/share/games/tangleway* | usr/share/doc/tangleway* | \
      usr/share/applications/tangleway* | usr/share/man/man6/tangleway* | usr/share/icons/hicolor/*/apps/tangleway*)
      [ ! -e "/$path" ] && [ ! -L "/$path" ] || fail "/$path is still there after removal" ;;
  esac
done < <(dpkg-deb -c "$deb" | awk '{ print $6 }')
after=$(ours)
[ "$after" = "$before" ] || fail "left under /usr: $(comm -13 <(echo "$before") <(echo "$after"))"
if [ "${CI:-}" = true ]; then
  [ -z "$after" ] || fail "left under /usr: $after"
  ! dpkg-query -W tangleway >/dev/null 2>&1 || fail "dpkg still lists tangleway after apt-get remove"
fi
echo "package_test: the package builds lintian-clean, plays, documents itself and leaves nothing behind"
