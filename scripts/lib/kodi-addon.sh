#!/usr/bin/env bash
# Lays out TANGLEWAY's Kodi add-on, game.libretro.tangleway, from platform/libretro/kodi/:
#   DEST/addon.xml                        the version, the core's file name, the summary, description
#                                         and disclaimer from strings.po (their one home), and the
#                                         source's address when CMakeLists.txt's project() names
#                                         one (HOMEPAGE_URL)
#   DEST/resources/buttonmap.xml          Kodi's default controller as the RetroPad, left stick included
#   DEST/resources/language/resource.language.en_gb/strings.po
#   DEST/resources/icon.png               ICON (a square PNG of 256 px or more)
#   DEST/resources/screenshot-01.png      SCREENSHOT
#   DEST/tangleway_libretro.so            CORE, the name addon.xml's library_linux gives
#   DEST/licenses/                        each --licence FILE
# A zip of DEST's folder is what Kodi's "Install from zip file" takes; a system package installs
# DEST as /usr/share/kodi/addons/game.libretro.tangleway/ and the core in
# /usr/lib/<triplet>/kodi/addons/game.libretro.tangleway/: --library-dir DIR puts the core there
# instead of beside addon.xml, and a CORE of "" places none (the package links it itself).
# DEST is made afresh; modes are 644 for files and 755 for folders, times are left to the caller.
# Usage: scripts/lib/kodi-addon.sh [--library-dir DIR] [--licence FILE]... DEST CORE VERSION ICON SCREENSHOT
set -euo pipefail
project_dir=$(cd "$(dirname "$0")/../.." && pwd)
. "$project_dir/scripts/lib/common.sh"
source_dir=$project_dir/platform/libretro/kodi
library=tangleway_libretro.so

usage() {
  echo "usage: kodi-addon.sh [--library-dir DIR] [--licence FILE]... DEST CORE VERSION ICON SCREENSHOT" >&2
  exit 2
}
fail() {
  echo "kodi-addon: $*" >&2
  exit 1
}

library_dir=
licences=()
while [ $# -gt 0 ]; do
  case $1 in
    --library-dir) [ $# -ge 2 ] || usage; library_dir=$2; shift 2 ;;
    --licence) [ $# -ge 2 ] || usage; licences+=("$2"); shift 2 ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -eq 5 ] || usage
dest=$1 core=$2 version=$3 icon=$4 screenshot=$5
[[ $version =~ ^[0-9]+(\.[0-9]+){1,2}$ ]] || fail "version '$version' is not Kodi's form (1.0 or 1.0.0)"
[ -z "$core" ] || [ -f "$core" ] || fail "no core at $core"
for file in "$icon" "$screenshot" "${licences[@]}"; do
  [ -f "$file" ] || fail "no file at $file"
done

# A text of strings.po (msgid of the msgctxt given), XML-escaped for addon.xml.
po=$source_dir/resources/language/resource.language.en_gb/strings.po
text_of() {
  local text
  text=$(awk -v context="msgctxt \"$1\"" '
    $0 == context { found = 1; next }
    found && /^msgid "/ { sub(/^msgid "/, ""); sub(/"$/, ""); print; exit }' "$po")
  [ -n "$text" ] || fail "$po has no \"$1\""
  text=${text//&/&amp;}
  text=${text//</&lt;}
  text=${text//>/&gt;}
  printf '%s' "$text"
}
summary=$(text_of "Addon Summary")
description=$(text_of "Addon Description")
disclaimer=$(text_of "Addon Disclaimer")

rm -rf "$dest"
mkdir -p "$dest/resources/language/resource.language.en_gb"
# Every placeholder is filled in; the texts carry no character sed's replacement treats specially
# once & and | are escaped.
escape() { printf '%s' "$1" | sed 's/[&|\\]/\\&/g'; }
sed -e "s|@VERSION@|$version|" -e "s|@LIBRARY@|$library|" \
  -e "s|@SUMMARY@|$(escape "$summary")|" -e "s|@DESCRIPTION@|$(escape "$description")|" \
  -e "s|@DISCLAIMER@|$(escape "$disclaimer")|" "$source_dir/addon.xml.in" >"$dest/addon.xml"
homepage=$(project_homepage)
homepage=${homepage//&/&amp;}
if [ -n "$homepage" ]; then
  sed -i "s|@SOURCE@|$(escape "$homepage")|" "$dest/addon.xml"
else
  sed -i '/@SOURCE@/d' "$dest/addon.xml"
fi
if grep -n '@[A-Z]*@' "$dest/addon.xml"; then fail "addon.xml has a placeholder left"; fi
install -m 644 "$source_dir/resources/buttonmap.xml" "$dest/resources/buttonmap.xml"
install -m 644 "$po" "$dest/resources/language/resource.language.en_gb/strings.po"
install -m 644 "$icon" "$dest/resources/icon.png"
install -m 644 "$screenshot" "$dest/resources/screenshot-01.png"
if [ -n "$core" ]; then
  install -D -m 644 "$core" "${library_dir:-$dest}/$library"
fi
if [ ${#licences[@]} -gt 0 ]; then
  mkdir -p "$dest/licenses"
  install -m 644 "${licences[@]}" "$dest/licenses/"
fi
chmod 644 "$dest/addon.xml"
find "$dest" -type d -exec chmod 755 {} +
