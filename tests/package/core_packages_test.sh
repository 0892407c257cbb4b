#!/usr/bin/env bash
# The libretro core's Debian packages as a player meets them. Builds them (scripts/package), runs
# lintian on both and reads them: their files, dependencies, the core's .info and libretro-gtk
# descriptor, the AppStream metainfo (appstreamcli validate), the copyright file, the Kodi
# add-on's link to the core. Then installs both: for real with apt under CI (CI=true: a throwaway
# machine, as root) or with --install; anywhere else with dpkg into a folder of the test's own,
# laid over /usr in a private mount namespace for the commands this test runs there, so nothing
# on the machine changes. There, Debian's RetroArch, run by an unprivileged player with a fresh
# home, finds the core by its short name in its default folder (retroarch -L tangleway), saves
# and loads a state (it read the installed .info) and plays it (tests/libretro/retroarch_e2e.sh
# --installed); Kodi finds the add-on and starts it
# (tests/libretro/kodi_e2e.sh --installed, which compares what Kodi shows with the frames of the
# desktop build HOST_BUILD, build/check unless given; its two tools are built there if missing).
# Last, both are purged and every path they installed that was not there before is gone.
# Usage: tests/package/core_packages_test.sh [--install] [HOST_BUILD]
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
real_install=false
[ "${CI:-}" != true ] || real_install=true
if [ "${1:-}" = --install ]; then
  real_install=true
  shift
fi
[ $# -le 1 ] || { echo "usage: tests/package/core_packages_test.sh [--install] [HOST_BUILD]" >&2; exit 2; }
host_build=$(readlink -m "${1:-build/check}")

. scripts/lib/common.sh
. tests/support/x11.sh

arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
version=$(project_version)
core_package=libretro-tangleway
kodi_package=kodi-game-libretro-tangleway
core_deb=$repo/dist/${core_package}_${version}_${arch}.deb
kodi_deb=$repo/dist/${kodi_package}_${version}_${arch}.deb
cores=/usr/lib/$multiarch/libretro
addon=game.libretro.tangleway

echo "== build (${SECONDS} s)"
scripts/install-deps test package >/dev/null
# The desktop build's frames, which Kodi's screen is compared with.
[ -f "$host_build/CMakeCache.txt" ] || cmake -S . -B "$host_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$host_build" -j"$(nproc)" --target desktop_frames compare_frames >"$work/host-build.log" 2>&1 ||
  { cat "$work/host-build.log" >&2; fail "could not build desktop_frames and compare_frames in $host_build"; }
rm -f "$core_deb" "$kodi_deb"
bash scripts/package >"$work/package.log" 2>&1 || { cat "$work/package.log" >&2; fail "scripts/package failed"; }
for deb in "$core_deb" "$kodi_deb"; do
  [ -f "$deb" ] || fail "scripts/package made no $deb (version $version from CMakeLists.txt)"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$(basename "$deb")'s version is not the project's ($version)"
  [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "$(basename "$deb") is not in the games section"
done

echo "== lintian (${SECONDS} s)"
lintian --fail-on error,warning,info --display-info "$core_deb" "$kodi_deb" >"$work/lintian.txt" 2>&1 ||
  { grep -v '^running with root privileges' "$work/lintian.txt" >&2; fail "lintian reports the tags above"; }
# No tag is overridden but the two false alarms of the core's package, each explained in its
# override file (an override that no longer matches is itself a tag, unused-override).
overrides=$(dpkg-deb --fsys-tarfile "$core_deb" | tar -xOf - "./usr/share/lintian/overrides/$core_package" | grep -v '^#' | LC_ALL=C sort)
expected="$core_package: package-contains-documentation-outside-usr-share-doc [usr/share/libretro/info/tangleway_libretro.info]
$core_package: spelling-error-in-binary locaE locate [${cores#/}/tangleway_libretro.so]"
[ "$overrides" = "$expected" ] || fail "$core_package overrides other lintian tags than the two expected:
$overrides"
if dpkg-deb -c "$kodi_deb" | grep -q lintian; then fail "$kodi_package overrides lintian tags"; fi

echo "== contents (${SECONDS} s)"
# Every file and link of each package (folders aside), with its mode, exactly.
files_of() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $1, substr($6, 2) ($7 == "->" ? " -> " $8 : "") }' | LC_ALL=C sort; }
metainfo=/usr/share/metainfo/example.c_seed_f761eeba.tangleway.libretro.metainfo.xml
expected_core=$(LC_ALL=C sort <<EOF
-rw-r--r-- $cores/tangleway_libretro.so
-rw-r--r-- $cores/tangleway.libretro
-rw-r--r-- /usr/share/libretro/info/tangleway_libretro.info
-rw-r--r-- $metainfo
-rw-r--r-- /usr/share/lintian/overrides/$core_package
-rw-r--r-- /usr/share/doc/$core_package/copyright
-rw-r--r-- /usr/share/doc/$core_package/changelog.gz
EOF
)
expected_kodi=$(LC_ALL=C sort <<EOF
lrwxrwxrwx /usr/lib/$multiarch/kodi/addons/$addon/tangleway_libretro.so -> ../../../libretro/tangleway_libretro.so
-rw-r--r-- /usr/share/kodi/addons/$addon/addon.xml
-rw-r--r-- /usr/share/kodi/addons/$addon/resources/buttonmap.xml
-rw-r--r-- /usr/share/kodi/addons/$addon/resources/icon.png
-rw-r--r-- /usr/share/kodi/addons/$addon/resources/screenshot-01.png
-rw-r--r-- /usr/share/kodi/addons/$addon/resources/language/resource.language.en_gb/strings.po
-rw-r--r-- /usr/share/doc/$kodi_package/copyright
-rw-r--r-- /usr/share/doc/$kodi_package/changelog.gz
EOF
)
[ "$(files_of "$core_deb")" = "$expected_core" ] ||
  fail "$core_package's files differ from those expected: $(diff <(echo "$expected_core") <(files_of "$core_deb"))"
[ "$(files_of "$kodi_deb")" = "$expected_kodi" ] ||
  fail "$kodi_package's files differ from those expected: $(diff <(echo "$expected_kodi") <(files_of "$kodi_deb"))"

# The core needs the C library (dpkg-shlibdeps) and a frontend; the add-on Kodi's libretro
# wrapper and this very version of the core.
depends=$(dpkg-deb -f "$core_deb" Depends)
[[ $depends =~ ^libc6\ \(\>=\ [0-9.]+\),\ retroarch\ \|\ libretro-frontend$ ]] ||
  fail "$core_package depends on '$depends', not libc6 and retroarch | libretro-frontend"
depends=$(dpkg-deb -f "$kodi_deb" Depends)
[ "$depends" = "kodi-game-libretro, $core_package (= $version)" ] ||
  fail "$kodi_package depends on '$depends', not kodi-game-libretro and $core_package (= $version)"

extracted=$work/extracted
mkdir "$extracted"
dpkg-deb -x "$core_deb" "$extracted"
dpkg-deb -x "$kodi_deb" "$extracted"
core=$extracted$cores/tangleway_libretro.so
readelf -h "$core" | grep -Eq 'Type: +DYN' || fail "the core is not a shared object"
nm -D --defined-only "$core" | grep -qw retro_run || fail "the core exports no retro_run"
# The Kodi add-on's library resolves, within the two packages, to the core.
[ "$(readlink -f "$extracted/usr/lib/$multiarch/kodi/addons/$addon/tangleway_libretro.so")" = "$core" ] ||
  fail "the Kodi add-on's library does not lead to the core"
grep -q "id=\"$addon\"" "$extracted/usr/share/kodi/addons/$addon/addon.xml" ||
  fail "addon.xml does not name the add-on $addon"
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
# The copyright file: the game under the licence its LICENSE gives, by the authors it names, and
# each component built into the core (as scripts/libretro's licenses/ has them for Linux cores).
for package in "$core_package" "$kodi_package"; do
  copyright=$extracted/usr/share/doc/$package/copyright
  game_files=$(awk '/^Files: \*$/ { on = 1 } on && /^$/ { exit } on' "$copyright")
  grep -qx 'License: Expat' <<<"$game_files" || fail "$package's copyright does not give the game's files as Expat"
  holder=$(sed -n 's/^Copyright (c) //p' "$repo/LICENSE")
  grep -qx "Copyright: $holder" <<<"$game_files" || fail "$package's copyright does not name '$holder' as LICENSE does"
  for stanza in 'Tristan Grimmer:Expat' 'Sean Barrett:public-domain or Expat' \
    'Free Software Foundation:GPL-3+ with GCC-exception-3.1'; do
    awk -v holder="${stanza%%:*}" -v licence="License: ${stanza#*:}" '
      /^Copyright: / && index($0, holder) { held = 1 }
      held && $0 == licence { found = 1 } /^$/ { held = 0 } END { exit !found }' "$copyright" ||
      fail "$package's copyright has no stanza for ${stanza%%:*} under ${stanza#*:}"
  done
  for licence in Expat public-domain 'GPL-3+ with GCC-exception-3.1'; do
    grep -B1 -x "License: $licence" "$copyright" | grep -q '^$' ||
      fail "$package's copyright has no text for the licence $licence"
  done
done

echo "== install (${SECONDS} s)"
before_install=$work/before-install
: >"$before_install"
if $real_install; then
  [ "$(id -u)" -eq 0 ] || fail "the packages are installed for real under CI or --install, which needs root"
  root=
  in_usr=()
  for package in "$core_package" "$kodi_package"; do
    ! dpkg-query -W "$package" >/dev/null 2>&1 || fail "$package is installed already: purge it first"
  done
else
  # A dpkg database of the test's own: dpkg installs and purges there, as on a system that has
  # RetroArch and Kodi (which this folder lacks, hence --force-depends).
  root=$work/root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
  touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
fi
# The paths the packages hold that are there before they are installed (shared folders).
while read -r path; do
  if [ -e "$root$path" ] || [ -L "$root$path" ]; then echo "$path" >>"$before_install"; fi
done < <(for deb in "$core_deb" "$kodi_deb"; do dpkg-deb -c "$deb"; done |
  awk '{ print substr($6, 2) }' | sed 's|/$||' | grep . | LC_ALL=C sort -u)
if $real_install; then
  # A run that fails from here on purges what it installed, so that the next can install afresh.
  purge_on_exit() {
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -qq "$kodi_package" "$core_package" >/dev/null 2>&1 ||
      echo "core_packages_test: apt-get purge $kodi_package $core_package failed" >&2
    e2e_cleanup
  }
  trap purge_on_exit EXIT
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$core_deb" "$kodi_deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get install of the two packages failed"; }
  dpkg_root=()
else
  dpkg_root=(--root="$root")
  [ "$(id -u)" -eq 0 ] || dpkg_root+=(--force-not-root)
  dpkg "${dpkg_root[@]}" --force-depends -i "$core_deb" "$kodi_deb" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg could not install the two packages in $root"; }
  # /usr as it would be with the packages installed, for the commands started through in_usr only.
  chmod 755 "$work"
  map=(--map-root-user)
  [ "$(id -u)" -eq 0 ] && map=()
  in_usr=(unshare "${map[@]}" --mount -- sh -c 'mount -t overlay overlay -o "lowerdir=$0/usr:/usr" /usr && exec "$@"' "$root")
  "${in_usr[@]}" test -f "$cores/tangleway_libretro.so" ||
    fail "could not lay the installed packages over /usr in a private mount namespace (unshare and overlayfs; user namespaces when not root)"
fi
installed_paths=$work/installed
dpkg "${dpkg_root[@]}" -L "$core_package" "$kodi_package" | grep -vx -e '/\.' -e '' | LC_ALL=C sort -u >"$installed_paths"
grep -qx "$cores/tangleway_libretro.so" "$installed_paths" && grep -qx "/usr/share/kodi/addons/$addon/addon.xml" "$installed_paths" ||
  fail "dpkg -L does not list the core and the add-on: $(cat "$installed_paths")"

echo "== RetroArch (${SECONDS} s)"
# Debian's RetroArch, run by a player of its own (nobody, when the test runs as root, so that
# nothing the run writes can land in /usr) with a fresh home, finds the core by its short name
# and its .info where /etc/retroarch.cfg says, saves and loads a state and plays the game.
"${in_usr[@]}" bash tests/libretro/retroarch_e2e.sh --installed "$work/retroarch" >"$work/retroarch.log" 2>&1 ||
  { cat "$work/retroarch.log" >&2; fail "RetroArch did not play the installed core"; }
echo "core_packages_test: $(tail -n 1 "$work/retroarch.log")"

echo "== Kodi (${SECONDS} s)"
"${in_usr[@]}" bash tests/libretro/kodi_e2e.sh --installed "$host_build" >"$work/kodi.log" 2>&1 ||
  { cat "$work/kodi.log" >&2; fail "Kodi did not find and start the installed add-on"; }
! grep -q SKIPPED "$work/kodi.log" || fail "$(cat "$work/kodi.log")"
echo "core_packages_test: $(tail -n 1 "$work/kodi.log")"

echo "== purge (${SECONDS} s)"
if $real_install; then
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -qq "$kodi_package" "$core_package" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get purge of the two packages failed"; }
  trap e2e_cleanup EXIT
  for package in "$core_package" "$kodi_package"; do
    ! dpkg-query -W "$package" >/dev/null 2>&1 || fail "dpkg still lists $package after the purge"
  done
else
  dpkg "${dpkg_root[@]}" --purge "$kodi_package" "$core_package" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg could not purge the two packages in $root"; }
fi
# Every path dpkg listed is gone, but those that were there before (shared folders).
left=()
while read -r path; do
  grep -qxF "$path" "$before_install" && continue
  [ ! -e "$root$path" ] && [ ! -L "$root$path" ] || left+=("$path")
done <"$installed_paths"
[ ${#left[@]} -eq 0 ] || fail "left after the purge: ${left[*]}"
echo "core_packages_test: both packages build lintian-clean, RetroArch and Kodi play them, and a purge leaves nothing behind"
