#!/usr/bin/env bash
# The Debian packages, built once and checked as Debian checks a package. Builds the source
# package and the three binary packages (scripts/package --source), runs lintian on both (any
# tag fails, but the overrides each explained in its file), and reads the .debs: their files,
# dependencies, the copyright file, the icons, the font's and the Kodi add-on's links, the core's
# exports, .info and libretro-gtk descriptor, the AppStream metainfo (appstreamcli validate).
# Then runs the installed packages' own tests, debian/tests/ (the game in an X server, its manual
# page and menu entry, RetroArch and Kodi with the core):
#   under CI (CI=true: a throwaway machine, as root) on the machine itself: the packages
#   installed for real with apt-get, then tested with autopkgtest's null runner; they are purged
#   after, and nothing of them may be left under /usr;
#   anywhere else with the same test scripts, the packages installed by dpkg into a folder of the
#   test's own, laid over /usr in a private mount namespace seen only by the tests (a user
#   namespace when not root), so that nothing on the machine changes; purged there after.
# Every path a purge leaves that was not there before fails. HOST_BUILD (build/check unless
# given) is the desktop build whose frames Kodi's screen is compared with; its two tools are
# built there if missing. Logs and autopkgtest's artefacts are kept in build/package-test/.
# Usage: tests/package/package_test.sh [HOST_BUILD]
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
[ $# -le 1 ] || { echo "usage: tests/package/package_test.sh [HOST_BUILD]" >&2; exit 2; }
host_build=$(readlink -m "${1:-build/check}")

. scripts/lib/common.sh
work=$(mktemp -d)
purge_on_exit=false
packages=(tangleway libretro-tangleway kodi-game-libretro-tangleway)
cleanup() {
  if $purge_on_exit; then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -qq "${packages[@]}" >/dev/null 2>&1 ||
      echo "package_test: apt-get purge ${packages[*]} failed" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package_test: $*" >&2; exit 1; }

arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
version=$(project_version)
declare -A deb
for package in "${packages[@]}"; do deb[$package]=$repo/dist/${package}_${version}_$arch.deb; done
changes=$repo/dist/tangleway_${version}_$arch.changes
dsc=$repo/dist/tangleway_$version.dsc
cores=/usr/lib/$multiarch/libretro
addon=game.libretro.tangleway
keep=$repo/build/package-test
players="the game, RetroArch and Kodi play them"

echo "== build (${SECONDS} s)"
scripts/install-deps test package >/dev/null
rm -rf "$keep"
mkdir -p "$keep"
bash scripts/package --source >"$keep/package.log" 2>&1 || { cat "$keep/package.log" >&2; fail "scripts/package --source failed"; }
# The desktop build's frames, which Kodi's screen is compared with; built under the build's lock
# (HOST_BUILD.lock, which the test command holds while it builds build/check), one build at a time.
mkdir -p "$(dirname "$host_build")"
(
  flock 7
  [ -f "$host_build/CMakeCache.txt" ] || cmake --preset check -B "$host_build" >/dev/null
  cmake --build "$host_build" -j"$(nproc)" --target desktop_frames compare_frames
) 7>"$host_build.lock" >"$work/host-build.log" 2>&1 ||
  { cat "$work/host-build.log" >&2; fail "could not build desktop_frames and compare_frames in $host_build"; }
for file in "${deb[@]}" "$changes" "$dsc"; do
  [ -f "$file" ] || fail "scripts/package made no $file (version $version from CMakeLists.txt)"
done
for package in "${packages[@]}"; do
  [ "$(dpkg-deb -f "${deb[$package]}" Version)" = "$version" ] || fail "$package's version is not the project's ($version)"
  [ "$(dpkg-deb -f "${deb[$package]}" Section)" = games ] || fail "$package is not in the games section"
done

echo "== lintian (${SECONDS} s)"
lintian --fail-on error,warning,info,pedantic --display-info --pedantic "$dsc" "$changes" >"$work/lintian.txt" 2>&1 ||
  { grep -v '^running with root privileges' "$work/lintian.txt" >&2; fail "lintian reports the tags above"; }
# No tag is overridden but the false alarms explained in debian/libretro-tangleway.lintian-overrides
# and debian/source/lintian-overrides (an override that no longer matches is itself a tag).
overrides=$(dpkg-deb --fsys-tarfile "${deb[libretro-tangleway]}" | tar -xOf - ./usr/share/lintian/overrides/libretro-tangleway | grep -v '^#' | LC_ALL=C sort)
expected="libretro-tangleway: package-contains-documentation-outside-usr-share-doc [usr/share/libretro/info/tangleway_libretro.info]
libretro-tangleway: spelling-error-in-binary locaE locate [usr/lib/*/libretro/tangleway_libretro.so]"
[ "$overrides" = "$expected" ] || fail "libretro-tangleway overrides other lintian tags than the two expected:
$overrides"
for package in tangleway kodi-game-libretro-tangleway; do
  if dpkg-deb -c "${deb[$package]}" | grep -q lintian; then fail "$package overrides lintian tags"; fi
done
overrides=$(grep -v '^#' debian/source/lintian-overrides | sed 's/ \[.*//' | LC_ALL=C sort)
expected="tangleway source: superfluous-file-pattern fonts/visitor2.ttf
tangleway source: superfluous-file-pattern stb_image.h
tangleway source: superfluous-file-pattern stb_truetype.h"
[ "$overrides" = "$expected" ] || fail "the source package overrides other lintian tags than the three expected:
$overrides"

echo "== contents (${SECONDS} s)"
# Every file and link of each package (folders aside), with its mode, exactly.
files_of() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $1, substr($6, 2) ($7 == "->" ? " -> " $8 : "") }' | LC_ALL=C sort; }
metainfo=/usr/share/metainfo/example.c_seed_f761eeba.tangleway.libretro.metainfo.xml
declare -A expected_files
expected_files[tangleway]="-rwxr-xr-x /usr/games/tangleway
-rwxr-xr-x /usr/lib/games/tangleway/tangleway
lrwxrwxrwx /usr/share/games/tangleway/fonts/visitor2.ttf -> ../../../fonts/truetype/proggy/ProggyTiny.ttf
-rw-r--r-- /usr/share/applications/tangleway.desktop
$(for size in 32 48 64 128 256; do echo "-rw-r--r-- /usr/share/icons/hicolor/${size}x$size/apps/tangleway.png"; done)
-rw-r--r-- /usr/share/man/man6/tangleway.6.gz
-rw-r--r-- /usr/share/doc/tangleway/copyright
-rw-r--r-- /usr/share/doc/tangleway/changelog.gz"
expected_files[libretro-tangleway]="-rw-r--r-- $cores/tangleway_libretro.so
-rw-r--r-- $cores/tangleway.libretro
-rw-r--r-- /usr/share/libretro/info/tangleway_libretro.info
-rw-r--r-- $metainfo
-rw-r--r-- /usr/share/lintian/overrides/libretro-tangleway
-rw-r--r-- /usr/share/doc/libretro-tangleway/copyright
-rw-r--r-- /usr/share/doc/libretro-tangleway/changelog.gz"
expected_files[kodi-game-libretro-tangleway]="lrwxrwxrwx /usr/lib/$multiarch/kodi/addons/$addon/tangleway_libretro.so -> ../../../libretro/tangleway_libretro.so
-rw-r--r-- /usr/share/kodi/addons/$addon/addon.xml
-rw-r--r-- /usr/share/kodi/addons/$addon/resources/buttonmap.xml
-rw-r--r-- /usr/share/kodi/addons/$addon/resources/icon.png
-rw-r--r-- /usr/share/kodi/addons/$addon/resources/screenshot-01.png
-rw-r--r-- /usr/share/kodi/addons/$addon/resources/language/resource.language.en_gb/strings.po
-rw-r--r-- /usr/share/doc/kodi-game-libretro-tangleway/copyright
-rw-r--r-- /usr/share/doc/kodi-game-libretro-tangleway/changelog.gz"
for package in "${packages[@]}"; do
  expected=$(LC_ALL=C sort <<<"${expected_files[$package]}")
  [ "$(files_of "${deb[$package]}")" = "$expected" ] ||
    fail "$package's files differ from those expected: $(diff <(echo "$expected") <(files_of "${deb[$package]}"))"
done

# Dependencies: what dpkg-shlibdeps finds (the game's SDL 1.2, SDL_ttf and SDL_image, the C and
# C++ libraries), and what the game and the core need besides; the add-on Kodi's libretro
# wrapper and this very version of the core.
depends=$(dpkg-deb -f "${deb[tangleway]}" Depends)
for dependency in fonts-proggy libsdl1.2-compat libsdl1.2debian libsdl-ttf2.0-0 libsdl-image1.2 libc6 libstdc++6; do
  sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends" | grep -qxF "$dependency" || fail "tangleway's Depends lacks $dependency: $depends"
done
depends=$(dpkg-deb -f "${deb[libretro-tangleway]}" Depends)
[[ $depends =~ ^libc6\ \(\>=\ [0-9.]+\),\ libgcc-s1\ \(\>=\ [0-9.]+\),\ libstdc\+\+6\ \(\>=\ [0-9.]+\),\ retroarch\ \|\ libretro-frontend$ ]] ||
  fail "libretro-tangleway depends on '$depends', not the C and C++ libraries and retroarch | libretro-frontend"
depends=$(dpkg-deb -f "${deb[kodi-game-libretro-tangleway]}" Depends)
[ "$depends" = "kodi-game-libretro, libretro-tangleway (= $version)" ] ||
  fail "kodi-game-libretro-tangleway depends on '$depends', not kodi-game-libretro and libretro-tangleway (= $version)"

extracted=$work/extracted
mkdir "$extracted"
for package in "${packages[@]}"; do dpkg-deb -x "${deb[$package]}" "$extracted"; done

# The copyright file, one for the three: the game under the licence its LICENSE gives, by the
# authors it names, and each work of others' built into the core with its licence's text. The
# core uses the system's C++ library, so the copyright has no stanza for GCC's runtime.
copyright=$extracted/usr/share/doc/tangleway/copyright
for package in libretro-tangleway kodi-game-libretro-tangleway; do
  cmp -s "$copyright" "$extracted/usr/share/doc/$package/copyright" || fail "$package's copyright file is not tangleway's"
done
cmp -s "$copyright" debian/copyright || fail "the packages' copyright file is not debian/copyright"
game_files=$(awk '/^Files: \*$/ { on = 1 } on && /^$/ { exit } on' "$copyright")
grep -qx 'License: Expat' <<<"$game_files" || fail "the copyright file does not give the game's files as Expat: $game_files"
holder=$(sed -n 's/^Copyright (c) //p' LICENSE)
grep -qx "Copyright: $holder" <<<"$game_files" || fail "the copyright file does not name '$holder' as LICENSE does"
for stanza in 'Tristan Grimmer:Expat' 'Sean Barrett:public-domain or Expat'; do
  awk -v holder="${stanza%%:*}" -v licence="License: ${stanza#*:}" '
    /^Copyright: / && index($0, holder) { held = 1 }
    held && $0 == licence { found = 1 } /^$/ { held = 0 } END { exit !found }' "$copyright" ||
    fail "the copyright file has no stanza for ${stanza%%:*} under ${stanza#*:}"
done
for licence in Expat public-domain; do
  grep -B1 -x "License: $licence" "$copyright" | grep -q '^$' || fail "the copyright file has no text for the licence $licence"
done
core=$extracted$cores/tangleway_libretro.so
readelf -d "$core" | grep -q 'NEEDED.*\[libstdc++\.so\.6\]' ||
  fail "the core does not load the system's libstdc++, so it has GCC's runtime built in, which the copyright file does not cover"

# The icon: the game's maze at each size, in its colours: white walls, the red player, the open
# exit in green.
for size in 32 48 64 128 256; do
  icon=$extracted/usr/share/icons/hicolor/${size}x$size/apps/tangleway.png
  [ "$(identify -format '%m %wx%h' "$icon")" = "PNG ${size}x$size" ] || fail "the ${size}x$size icon is $(identify "$icon")"
  for colour in '#FFFFFF' '#FF0000' '#00FF00'; do
    convert "$icon" -alpha off -fill black +opaque "$colour" -format '%[fx:maxima]' info: | grep -qx 1 ||
      fail "the ${size}x$size icon has no $colour square of the maze"
  done
done
font_link=$(readlink "$extracted/usr/share/games/tangleway/fonts/visitor2.ttf")
font_target=$(readlink -m "/usr/share/games/tangleway/fonts/$font_link")
[ "$(dpkg-query -S "$font_target" 2>/dev/null | cut -d: -f1)" = fonts-proggy ] ||
  fail "the font links to $font_target, which is no file of fonts-proggy"

# The core: a shared object that exports the libretro entry points alone.
readelf -h "$core" | grep -Eq 'Type: +DYN' || fail "the core is not a shared object"
exports=$(nm -D --defined-only "$core" | awk '{ print $3 }')
grep -qx retro_run <<<"$exports" || fail "the core exports no retro_run"
! grep -v '^retro_' <<<"$exports" >/dev/null || fail "the core exports more than retro_*: $(grep -v '^retro_' <<<"$exports" | head -n 5)"
# The Kodi add-on's library resolves, within the packages, to the core.
[ "$(readlink -f "$extracted/usr/lib/$multiarch/kodi/addons/$addon/tangleway_libretro.so")" = "$core" ] ||
  fail "the Kodi add-on's library does not lead to the core"
grep -q "id=\"$addon\"" "$extracted/usr/share/kodi/addons/$addon/addon.xml" || fail "addon.xml does not name the add-on $addon"
grep -q 'library_linux="tangleway_libretro.so"' "$extracted/usr/share/kodi/addons/$addon/addon.xml" ||
  fail "addon.xml's library_linux is not the linked tangleway_libretro.so"
# What RetroArch reads before loading the core: no content, save states.
info=$extracted/usr/share/libretro/info/tangleway_libretro.info
for line in 'display_name = "TANGLEWAY"' 'supports_no_game = "true"' 'savestate = "true"'; do
  grep -qx "$line" "$info" || fail "the core's .info lacks: $line"
done
# The libretro-gtk descriptor: a key file naming the core beside it.
descriptor=$extracted$cores/tangleway.libretro
[ "$(head -n 1 "$descriptor")" = '[Libretro]' ] || fail "the descriptor does not open with [Libretro]"
for line in Type=Game Name=TANGLEWAY Module=tangleway_libretro.so LibretroVersion=1; do
  grep -qx "$line" "$descriptor" || fail "the descriptor lacks $line"
done
# AppStream: valid, an add-on of RetroArch, with a reverse-DNS id that names its file.
appstreamcli validate --no-net "$extracted$metainfo" >"$work/appstream.txt" 2>&1 ||
  { cat "$work/appstream.txt" >&2; fail "appstreamcli validate rejects the metainfo"; }
grep -q '<component type="addon">' "$extracted$metainfo" || fail "the metainfo is no add-on component"
grep -q '<extends>com.libretro.RetroArch</extends>' "$extracted$metainfo" || fail "the metainfo does not extend RetroArch"
id=$(basename "$metainfo" .metainfo.xml)
grep -q "<id>$id</id>" "$extracted$metainfo" || fail "the metainfo's id is not $id, its file's name"
[[ $id =~ ^[a-z0-9_]+(\.[a-z0-9_]+){2,}$ ]] || fail "the metainfo's id $id is not reverse-DNS"

# The paths the packages hold that are there before they are installed (shared folders), in the
# root they are installed into.
paths_there() {
  local root=$1 path
  for package in "${packages[@]}"; do dpkg-deb -c "${deb[$package]}"; done |
    awk '{ print substr($6, 2) }' | sed 's|/$||' | grep . | LC_ALL=C sort -u |
    while read -r path; do
      if [ -e "$root$path" ] || [ -L "$root$path" ]; then echo "$path"; fi
    done
}
# Fails if a path of PATHS_FILE (dpkg's list of the installed packages) is still in ROOT after the
# purge, unless it was there before (BEFORE_FILE).
expect_purged() {
  local root=$1 paths=$2 before=$3 left=() path
  while read -r path; do
    grep -qxF "$path" "$before" && continue
    [ ! -e "$root$path" ] && [ ! -L "$root$path" ] || left+=("$path")
  done <"$paths"
  [ ${#left[@]} -eq 0 ] || fail "left after the purge: ${left[*]}"
}

if [ "${CI:-}" = true ]; then
  echo "== autopkgtest, null runner: installed on this machine (${SECONDS} s)"
  [ "$(id -u)" -eq 0 ] || fail "under CI the packages are installed for real, which needs root"
  for package in "${packages[@]}"; do
    ! dpkg-query -W "$package" >/dev/null 2>&1 || fail "$package is installed already: purge it first"
  done
  ours() { { find /usr -iname '*tangleway*' 2>/dev/null || true; } | LC_ALL=C sort; }
  before_ours=$(ours)
  paths_there "" >"$work/before-install"
  # From here on, whatever happens, the packages are purged at the end.
  purge_on_exit=true
  status=0
  # Installed once, as a player installs them (apt-get with what they need from the archive);
  # autopkgtest, given the source alone and told not to build it, then tests them as the
  # installed packages they are (as Debian's CI tests the archive's) and has nothing to reinstall
  # before each test.
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${deb[@]}" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get install of the packages failed"; }
  autopkgtest --no-built-binaries --output-dir "$keep/autopkgtest" --env=TANGLEWAY_HOST_BUILD="$host_build" "$dsc" -- null \
    >"$keep/autopkgtest.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || { tail -n 60 "$keep/autopkgtest.log" >&2; fail "autopkgtest ended with status $status (see $keep/autopkgtest/)"; }
  sed 's/^/package_test: autopkgtest: /' "$keep/autopkgtest/summary"
  dpkg -L "${packages[@]}" | grep -vx -e '/\.' -e '' | LC_ALL=C sort -u >"$work/installed"
  echo "== purge (${SECONDS} s)"
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -qq "${packages[@]}" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get purge of the packages failed"; }
  purge_on_exit=false
  for package in "${packages[@]}"; do
    ! dpkg-query -W "$package" >/dev/null 2>&1 || fail "dpkg still lists $package after the purge"
  done
  expect_purged "" "$work/installed" "$work/before-install"
  after_ours=$(ours)
  [ -z "$after_ours" ] || fail "left under /usr: $after_ours (before the install: ${before_ours:-nothing})"
else
  echo "== debian/tests, with the packages laid over /usr in a private mount namespace (${SECONDS} s)"
  # A dpkg database of the test's own: dpkg installs and purges there, as on a system that has
  # sdl12-compat, RetroArch and Kodi (which this folder lacks, hence --force-depends).
  root=$work/root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
  touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
  paths_there "$root" >"$work/before-install"
  # dpkg there, with the folders of the programs it runs (ldconfig) that a user's PATH lacks.
  dpkg_root=(--root="$root")
  [ "$(id -u)" -eq 0 ] || dpkg_root+=(--force-not-root)
  dpkg_here() { PATH=$PATH:/usr/sbin:/sbin dpkg "${dpkg_root[@]}" "$@"; }
  dpkg_here --force-depends -i "${deb[@]}" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg could not install the packages in $root"; }
  dpkg_here -L "${packages[@]}" | grep -vx -e '/\.' -e '' | LC_ALL=C sort -u >"$work/installed"
  # /usr as it would be with the packages installed, for the tests started through in_usr only.
  chmod 755 "$work"
  map=(--map-root-user)
  [ "$(id -u)" -eq 0 ] && map=()
  in_usr=(unshare "${map[@]}" --mount -- sh -c 'mount -t overlay overlay -o "lowerdir=$0/usr:/usr" /usr && exec "$@"' "$root")
  "${in_usr[@]}" test -f "$cores/tangleway_libretro.so" ||
    fail "could not lay the installed packages over /usr in a private mount namespace (unshare and overlayfs; user namespaces when not root)"
  for test in $(awk '/^Tests:/ { for (i = 2; i <= NF; i++) print $i }' debian/tests/control | tr -d ,); do
    if [ "$test" = kodi ] && [ "$(id -u)" -ne 0 ]; then
      echo "package_test: kodi skipped: kodi_e2e.sh makes a user for Kodi when it runs as root, which the root of a user namespace cannot"
      players="the game and RetroArch play them (Kodi skipped)"
      continue
    fi
    # As autopkgtest runs it: in a folder of its own, failed by a status other than 0 or by
    # anything on standard error (unless its stanza allows that).
    mkdir -p "$work/tmp-$test" "$keep/artifacts/$test"
    status=0
    AUTOPKGTEST_TMP=$work/tmp-$test AUTOPKGTEST_ARTIFACTS=$keep/artifacts/$test TANGLEWAY_HOST_BUILD=$host_build \
      "${in_usr[@]}" bash "debian/tests/$test" >"$keep/$test.log" 2>"$keep/$test.stderr" || status=$?
    [ "$status" -eq 0 ] ||
      { cat "$keep/$test.log" "$keep/$test.stderr" >&2; fail "debian/tests/$test failed (its artefacts are in $keep/artifacts/$test)"; }
    if [ -s "$keep/$test.stderr" ] &&
      ! awk -v RS= -v test="$test" '$0 ~ "(^|\n)Tests: " test "(\n|$)" && /allow-stderr/ { found = 1 } END { exit !found }' debian/tests/control; then
      cat "$keep/$test.stderr" >&2
      fail "debian/tests/$test wrote the above to standard error"
    fi
    echo "package_test: $(tail -n 1 "$keep/$test.log")"
  done
  echo "== purge (${SECONDS} s)"
  dpkg_here --purge "${packages[@]}" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg could not purge the packages in $root"; }
  expect_purged "$root" "$work/installed" "$work/before-install"
fi
echo "package_test: the packages build lintian-clean, $players, and a purge leaves nothing behind"
