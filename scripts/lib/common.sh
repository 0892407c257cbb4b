# shellcheck shell=bash
# What the project's scripts share. Sourced by scripts that run with "set -euo pipefail"; the
# functions find the project's files from its top folder, wherever they are called from.
#   project_version               prints the version: project(tangleway VERSION ...) in CMakeLists.txt
#   project_homepage              prints project()'s HOMEPAGE_URL, nothing when it names none
#   source_date_epoch             exports SOURCE_DATE_EPOCH, the last commit's time, unless it is set
#   normalise PATH...             fixed modes and SOURCE_DATE_EPOCH as the time of PATH and all below it
#   reproducible_tar ARCHIVE FOLDER ENTRY...
#                                 ARCHIVE.tar.gz of FOLDER's ENTRY... that depends on their contents alone
#   reproducible_zip ARCHIVE FOLDER [ENTRY...]
#                                 the same as a zip (default: everything in FOLDER)
#   font_licence BUILD            the font's licence as the CMake build BUILD placed it beside the font
#   web_files SITE KIND...        the files of a built web site that are of the kinds named
#   host_tools                    builds the game's tools that run on this machine in build/tools:
#                                 tangleway_icon, tangleway_pictures and tangleway_keys
# The archive functions normalise what they pack in place: give them a copy.

tangleway_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# The value of KEYWORD (VERSION, HOMEPAGE_URL) in CMakeLists.txt's project(tangleway ...).
project_setting() {
  sed -n "s/^project(tangleway .*$1 \"\{0,1\}\([^ \")]*\).*/\1/p" "$tangleway_top/CMakeLists.txt"
}

project_version() {
  local version
  version=$(project_setting VERSION)
  [ -n "$version" ] || { echo "${0##*/}: no version in CMakeLists.txt's project()" >&2; return 1; }
  echo "$version"
}

project_homepage() { project_setting HOMEPAGE_URL; }

# The same commit gives the same dates (Debian's changelog and manual page, gameinfo.xml, archive
# entries); outside a git checkout, now.
source_date_epoch() {
  if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$tangleway_top" log -1 --format=%ct 2>/dev/null || date +%s)
  fi
  export SOURCE_DATE_EPOCH
}

# Readable by all, writable by the owner only, run bits kept; every time the commit's.
normalise() {
  source_date_epoch
  chmod -R u+rwX,go+rX,go-w "$@"
  find "$@" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# Entries sorted by name, GNU format, root as owner, gzip without a name or time; written beside
# ARCHIVE and moved in whole.
reproducible_tar() {
  local archive=$1 folder=$2
  shift 2
  source_date_epoch
  (cd "$folder" && normalise "$@")
  tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner -C "$folder" -cf - "$@" |
    gzip -9 -n >"$archive.new"
  mv "$archive.new" "$archive"
}

# Folders and files sorted by name, times in UTC, without extra attributes (-X), maximum
# compression; written beside ARCHIVE and moved in whole.
reproducible_zip() {
  local archive folder=$2
  archive=$(readlink -m "$1")
  shift 2
  source_date_epoch
  rm -f "$archive.new"
  (
    cd "$folder" || exit
    [ $# -gt 0 ] || set -- .
    normalise "$@"
    find "$@" ! -path . | sed 's|^\./||' | LC_ALL=C sort | TZ=UTC zip -q -X -9 -@ "$archive.new"
  )
  mv "$archive.new" "$archive"
}

font_licence() {
  local file=$1/fonts/visitor2.LICENSE.txt
  [ -f "$file" ] || { echo "${0##*/}: $file is missing (the build's game_font target places it)" >&2; return 1; }
  echo "$file"
}

# One path (from SITE) a line, sorted. The kinds are game (what every visit loads), app (the
# manifest, the service worker and the icons, which browsers load as they need them) and linked
# (the licences the page links, never loaded); scripts/lib/web-offline.py holds that list.
web_files() {
  local site=$1
  shift
  python3 "$tangleway_top/scripts/lib/web-offline.py" --list "$site" |
    awk -v kinds=" $* " 'index(kinds, " " $1 " ") { sub(/^[^ ]* /, ""); print }'
}

# The picture and key tools (tools/icon, tools/pictures, tools/keys) are the game's own code built
# for this machine, in one tree (CMakePresets.json's tools, which names the three targets) for
# every script that draws with them (scripts/web, scripts/portmaster, scripts/lib/libretro.sh):
# whichever comes first builds them, the others find them built. One build at a time:
# build/tools.lock is held while it builds.
host_tools_build=$tangleway_top/build/tools
host_tools() {
  mkdir -p "$tangleway_top/build"
  (
    flock 8
    cd "$tangleway_top"
    cmake --preset tools >/dev/null
    nice cmake --build --preset tools -j"$(nproc)" >/dev/null
  ) 8>"$tangleway_top/build/tools.lock"
}
