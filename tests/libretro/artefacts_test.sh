#!/usr/bin/env bash
# Reads the cores scripts/libretro laid out in dist/libretro/ (or FOLDER) and checks what lets a
# frontend load them where players are:
#   each Linux core is an ELF shared object for its architecture (armhf: hard float) that needs
#   only glibc's libc, libm, libdl, libpthread and loader (libstdc++ and libgcc are linked in),
#   asks for no symbol version newer than GLIBC_2.30 (the oldest handhelds' glibc) and none
#   outside glibc, has a stack that is not executable and no text relocations, and exports
#   exactly libretro.h's retro_* entry points;
#   the Windows core is an x86-64 DLL that imports only Windows' own DLLs and exports exactly the
#   retro_* entry points;
#   the .info names the core as RetroArch reads it (no content, save states, input descriptors);
#   the licences are there, the runtimes' with their exception;
#   each Kodi add-on zip in dist/kodi/ (or KODI_FOLDER) holds one folder, game.libretro.tangleway/,
#   its addon.xml well-formed and a standalone game client without content for the core beside
#   it (supports_vfs true, as game.libretro demands of a core without need_fullpath), importing
#   game.libretro and game.controller.default, with summary, description (the D-pad or the left
#   stick steers), MIT licence, platform linux, the source's address where project() names one,
#   and its assets; the buttonmap gives Kodi's
#   default controller as a RetroPad with the left stick; the language strings, a square icon
#   of 256 px or more and the licences are there; the core passes the checks above for the
#   zip's architecture; the entries are sorted and all of one time.
# First it runs the same checks on cores built wrongly on purpose, each of which must be refused,
# and, after reading the add-on zips, on an add-on spoilt on purpose.
# Usage: tests/libretro/artefacts_test.sh [FOLDER [KODI_FOLDER]]
set -euo pipefail
cd "$(dirname "$0")/../.."
folder=${1:-dist/libretro}
kodi_folder=${2:-dist/kodi}
. scripts/lib/common.sh
version=$(project_version)
homepage=$(project_homepage)
header=/usr/include/libretro-common/libretro.h
max_glibc=2.30

# libretro.h's entry points, one a line, sorted.
entry_points=$(grep -oE 'RETRO_API [^;]*\bretro_[a-z_]+ *\(' "$header" | grep -oE 'retro_[a-z_]+' | LC_ALL=C sort -u)
[ "$(wc -l <<<"$entry_points")" -ge 20 ] || { echo "artefacts: too few retro_* entry points read from $header" >&2; exit 1; }

problems=()
problem() { problems+=("$1"); }

# Whether a sorted list of exported names is exactly the entry points: says what is extra or missing.
check_exports() {
  local file=$1 exported=$2 extra missing
  extra=$(comm -23 <(echo "$exported") <(echo "$entry_points") | paste -sd ' ')
  missing=$(comm -13 <(echo "$exported") <(echo "$entry_points") | paste -sd ' ')
  [ -z "$extra" ] || problem "$file exports more than retro_*: $extra"
  [ -z "$missing" ] || problem "$file does not export $missing"
}

# ELF checks for FILE, a core for ARCH (x86_64, aarch64 or armhf).
check_so() {
  local file=$1 arch=$2 header_info machine loader needed name version newest
  [ -f "$file" ] || { problem "$file is missing"; return; }
  header_info=$(readelf -hW "$file" 2>&1) || { problem "$file is no ELF file: $header_info"; return; }
  case "$arch" in
    x86_64) machine='ELF64.*X86-64' loader=ld-linux-x86-64.so.2 ;;
    aarch64) machine='ELF64.*AArch64' loader=ld-linux-aarch64.so.1 ;;
    armhf) machine='ELF32.*ARM.*hard-float' loader=ld-linux-armhf.so.3 ;;
  esac
  grep -q 'Type: *DYN' <<<"$header_info" || problem "$file is not a shared object"
  # A stack that must be executable: glibc 2.41 and later refuse to load such a library.
  grep -Eq 'GNU_STACK.* RW +(0x)?[0-9a-f]+$' <<<"$(readelf -lW "$file")" || problem "$file asks for an executable stack (or says nothing of its stack)"
  ! grep -q TEXTREL <<<"$(readelf -dW "$file")" || problem "$file has text relocations"
  grep -Eq "$machine" <<<"$(tr '\n' ' ' <<<"$header_info")" ||
    problem "$file is not for $arch: $(grep -E 'Class|Machine|Flags' <<<"$header_info" | sed 's/  */ /g' | paste -sd ';')"
  # Needed: glibc only. Its loader defines __tls_get_addr, which the thread-local storage of
  # libstdc++'s exception handling calls where the architecture has no TLS descriptors.
  needed=$(readelf -dW "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
  for name in $needed; do
    case "$name" in
      libc.so.6 | libm.so.6 | libdl.so.2 | libpthread.so.0 | "$loader") ;;
      *) problem "$file needs $name (only libc, libm, libdl, libpthread and glibc's loader may be needed)" ;;
    esac
  done
  # Symbol versions asked for: glibc's, none newer than $max_glibc.
  for version in $(objdump -p "$file" | sed -n '/^Version References:/,/^$/p' | awk 'NF == 4 { print $4 }' | LC_ALL=C sort -u); do
    case "$version" in
      GLIBC_[0-9]*)
        newest=$(printf '%s\n%s\n' "${version#GLIBC_}" "$max_glibc" | sort -V | tail -n 1)
        [ "$newest" = "$max_glibc" ] || problem "$file needs $version, newer than GLIBC_$max_glibc"
        ;;
      GLIBC_PRIVATE) problem "$file needs glibc's private symbols (GLIBC_PRIVATE)" ;;
      *) problem "$file needs symbol version $version from outside glibc" ;;
    esac
  done
  check_exports "$file" "$(nm -D --defined-only "$file" | awk '{ print $NF }' | LC_ALL=C sort -u)"
}

# PE checks for FILE, the Windows core.
check_dll() {
  local file=$1 headers name
  [ -f "$file" ] || { problem "$file is missing"; return; }
  headers=$(x86_64-w64-mingw32-objdump -p "$file" 2>&1) || { problem "$file is no PE file: $headers"; return; }
  grep -q 'file format pei-x86-64' <<<"$headers" || problem "$file is not a 64-bit x86 PE file"
  grep -q '^[[:space:]]DLL$' <<<"$(sed -n '/^Characteristics/,/^$/p' <<<"$headers")" || problem "$file is not a DLL"
  for name in $(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr '[:upper:]' '[:lower:]' | LC_ALL=C sort -u); do
    case "$name" in
      kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | ntdll.dll | ws2_32.dll | shell32.dll | \
        ole32.dll | oleaut32.dll | gdi32.dll | bcrypt.dll | winmm.dll | api-ms-win-*.dll) ;;
      *) problem "$file imports $name, which is not one of Windows' own DLLs" ;;
    esac
  done
  check_exports "$file" "$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" |
    sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | LC_ALL=C sort -u)"
}

check_info() {
  local file=$1 field value
  [ -f "$file" ] || { problem "$file is missing"; return; }
  while read -r field value; do
    grep -Eq "^$field = \"$value\"\$" "$file" || problem "$file lacks $field = \"$value\""
  done <<'FIELDS'
display_name TANGLEWAY
license MIT
categories Game
supports_no_game true
single_purpose true
input_descriptors true
savestate true
savestate_features deterministic
FIELDS
  for field in corename authors description; do
    grep -Eq "^$field = \"[^\"]+\"\$" "$file" || problem "$file has no $field"
  done
}

# The licences in LICENCES, of the game and of every core, or with "linux" only of what the
# Linux cores hold.
check_licences() {
  local licences=$1 name names=(tangleway proggytiny stb gcc-10 gcc-mingw-w64 mingw-w64)
  [ "${2:-}" != linux ] || names=(tangleway proggytiny stb gcc-10)
  for name in "${names[@]}"; do
    [ -s "$licences/LICENSE.$name.txt" ] || problem "$licences/LICENSE.$name.txt is missing or empty"
  done
  cmp -s LICENSE "$licences/LICENSE.tangleway.txt" || problem "$licences/LICENSE.tangleway.txt is not the game's LICENSE"
  grep -q 'ProggyTiny' "$licences/LICENSE.proggytiny.txt" 2>/dev/null || problem "the font's licence does not name ProggyTiny"
  grep -qi 'runtime library exception' "$licences/LICENSE.gcc-10.txt" 2>/dev/null ||
    problem "$licences/LICENSE.gcc-10.txt lacks the GCC Runtime Library Exception"
  [ "${2:-}" != linux ] || return 0
  grep -qi 'runtime library exception' "$licences/LICENSE.gcc-mingw-w64.txt" 2>/dev/null ||
    problem "$licences/LICENSE.gcc-mingw-w64.txt lacks the GCC Runtime Library Exception"
  grep -qi 'winpthreads' "$licences/LICENSE.mingw-w64.txt" 2>/dev/null || problem "LICENSE.mingw-w64.txt does not cover winpthreads"
}

# The Kodi add-on in the folder ADDON (game.libretro.tangleway/), for ARCH: what addon.xml and the
# buttonmap say, and the files they name.
check_addon() {
  local addon=$1 arch=$2 xml=$1/addon.xml buttonmap=$1/resources/buttonmap.xml size expected
  xmllint --noout "$xml" 2>/dev/null || { problem "$xml is missing or not well-formed XML"; return; }
  # What addon.xml says, read in one go: the XPath expressions' values joined by "|" (none of
  # them holds one), into the fields named.
  local client="/addon/extension[@point='kodi.gameclient']" metadata="/addon/extension[@point='xbmc.addon.metadata']"
  local id version_given base_import pad_import clients standalone vfs extensions extension_nodes library
  local summary description licence platform source icon screenshot
  IFS='|' read -r id version_given base_import pad_import clients standalone vfs extensions extension_nodes library \
    summary description licence platform source icon screenshot < <(xmllint --xpath "concat(
      /addon/@id, '|', /addon/@version, '|',
      count(/addon/requires/import[@addon='game.libretro']), '|',
      count(/addon/requires/import[@addon='game.controller.default']), '|',
      count($client), '|', $client/supports_standalone, '|', $client/supports_vfs, '|',
      count($client/extensions), '|', count($client/extensions/node()), '|', $client/@library_linux, '|',
      normalize-space($metadata/summary), '|', normalize-space($metadata/description), '|',
      $metadata/license, '|', $metadata/platform, '|', $metadata/source, '|',
      $metadata/assets/icon, '|', $metadata/assets/screenshot)" "$xml" 2>/dev/null; echo)
  [ "$id" = game.libretro.tangleway ] || problem "$xml: the add-on's id is not game.libretro.tangleway"
  [ "$version_given" = "$version" ] || problem "$xml: the version is not the project's $version"
  [ "$base_import" = 1 ] || problem "$xml does not import game.libretro"
  [ "$pad_import" = 1 ] || problem "$xml does not import game.controller.default"
  [ "$clients" = 1 ] || { problem "$xml has no kodi.gameclient extension"; return; }
  [ "$standalone" = true ] || problem "$xml: supports_standalone is not true"
  [ "$vfs" = true ] ||
    problem "$xml: supports_vfs is not true (game.libretro refuses a core whose need_fullpath is not its opposite)"
  [ "$extensions:$extension_nodes" = 1:0 ] || problem "$xml: the game client's extensions are not there and empty"
  if [ -z "$library" ]; then
    problem "$xml names no library_linux"
  else
    check_so "$addon/$library" "$arch"
  fi
  [ -n "$summary" ] || problem "$xml has no summary"
  [ -n "$description" ] || problem "$xml has no description"
  [[ $description == *"D-pad or the left stick"* ]] ||
    problem "$xml: the description does not say that the D-pad or the left stick steers"
  [ "$licence" = MIT ] || problem "$xml: the licence is not MIT"
  [ "$platform" = linux ] || problem "$xml: the platform is not linux"
  # The source's address, where the project names one (project()'s HOMEPAGE_URL).
  [ -z "$homepage" ] || [ "$source" = "$homepage" ] || problem "$xml: the source is not $homepage"
  [ -n "$icon" ] && [ -f "$addon/$icon" ] || problem "$xml names no icon that is in the add-on (${icon:-none})"
  [ -n "$screenshot" ] && [ -f "$addon/$screenshot" ] ||
    problem "$xml names no screenshot that is in the add-on (${screenshot:-none})"
  if [ -n "$icon" ]; then
    read -r -a size < <(identify -format '%m %w %h' "$addon/$icon" 2>/dev/null; echo)
    [ "${size[0]:-}" = PNG ] && [ "${size[1]}" = "${size[2]}" ] && [ "${size[1]}" -ge 256 ] ||
      problem "$addon/$icon is not a square PNG of 256 px or more (${size[*]:-not an image})"
  fi
  xmllint --noout "$buttonmap" 2>/dev/null || { problem "$buttonmap is missing or not well-formed XML"; return; }
  # The default controller's type, then what each feature the game reads maps to.
  local pad="/buttonmap[@version='2']/controller[@id='game.controller.default']" mapping
  local features=(a:ID_JOYPAD_B b:ID_JOYPAD_A start:ID_JOYPAD_START back:ID_JOYPAD_SELECT up:ID_JOYPAD_UP
    down:ID_JOYPAD_DOWN left:ID_JOYPAD_LEFT right:ID_JOYPAD_RIGHT leftstick:INDEX_ANALOG_LEFT)
  local query="concat($pad/@type"
  for expected in "${features[@]}"; do query+=", '|', $pad/feature[@name='${expected%%:*}']/@mapto"; done
  IFS='|' read -r -a mapping < <(xmllint --xpath "$query)" "$buttonmap" 2>/dev/null; echo)
  [ "${mapping[0]:-}" = RETRO_DEVICE_ANALOG ] ||
    problem "$buttonmap: Kodi's default controller is not a RetroPad with sticks (RETRO_DEVICE_ANALOG)"
  local i=1
  for expected in "${features[@]}"; do
    [ "${mapping[i]:-}" = "RETRO_DEVICE_${expected#*:}" ] ||
      problem "$buttonmap does not map the default controller's ${expected%%:*} to RETRO_DEVICE_${expected#*:}"
    i=$((i + 1))
  done
  grep -q '^msgctxt "Addon Summary"' "$addon/resources/language/resource.language.en_gb/strings.po" 2>/dev/null ||
    problem "$addon has no English strings (resources/language/resource.language.en_gb/strings.po)"
  check_licences "$addon/licenses" linux
}

# A zip of the add-on for ARCH: one folder, its entries sorted and of one time, and the add-on in it.
check_kodi_zip() {
  local zip=$1 arch=$2 unpacked entries
  [ -f "$zip" ] || { problem "$zip is missing"; return; }
  entries=$(unzip -Z1 "$zip" 2>&1) || { problem "$zip cannot be read: $entries"; return; }
  ! grep -qv '^game\.libretro\.tangleway/' <<<"$entries" ||
    problem "$zip holds more than the folder game.libretro.tangleway/: $(grep -v '^game\.libretro\.tangleway/' <<<"$entries" | paste -sd ' ')"
  [ "$entries" = "$(LC_ALL=C sort <<<"$entries")" ] || problem "$zip does not list its entries sorted"
  [ "$(unzip -Z -T "$zip" | awk '$1 ~ /^-/ { print $7 }' | sort -u | wc -l)" = 1 ] || problem "$zip's entries are not all of one time"
  unpacked=$(mktemp -d)
  unzip -q "$zip" -d "$unpacked"
  check_addon "$unpacked/game.libretro.tangleway" "$arch"
  rm -rf "$unpacked"
}

# The add-on checks refuse an add-on spoilt on purpose: the x86_64 zip's, with supports_vfs false,
# a description that leaves the stick out, a buttonmap without the left stick, a 128 px icon,
# another file at the top and the aarch64 core.
kodi_self_test() {
  local fixtures expected kept=("${problems[@]}")
  fixtures=$(mktemp -d)
  trap 'rm -rf "$fixtures"' RETURN
  unzip -q "$kodi_folder/game.libretro.tangleway-$version-linux-x86_64.zip" -d "$fixtures/unpacked"
  local addon=$fixtures/unpacked/game.libretro.tangleway
  sed -i -e 's|<supports_vfs>true|<supports_vfs>false|' -e 's|D-pad or the left stick|D-pad|' "$addon/addon.xml"
  sed -i '/leftstick/d' "$addon/resources/buttonmap.xml"
  convert -size 128x128 xc:black "$addon/resources/icon.png"
  unzip -p "$kodi_folder/game.libretro.tangleway-$version-linux-aarch64.zip" \
    game.libretro.tangleway/tangleway_libretro.so >"$addon/tangleway_libretro.so"
  echo stray >"$fixtures/unpacked/README.txt"
  (cd "$fixtures/unpacked" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | zip -q -X -@ "$fixtures/bad.zip")
  problems=()
  check_kodi_zip "$fixtures/bad.zip" x86_64
  for expected in "supports_vfs is not true" "does not say that the D-pad or the left stick steers" \
    "does not map the default controller's leftstick" \
    "icon\.png is not a square PNG of 256 px or more \(PNG 128 128\)" "holds more than the folder game\.libretro\.tangleway/: README\.txt" \
    "tangleway_libretro\.so is not for x86_64"; do
    grep -qE "$expected" <<<"$(printf '%s\n' "${problems[@]}")" ||
      { echo "artefacts: the checks let a wrong add-on through: no \"$expected\" among:" >&2; printf '  %s\n' "${problems[@]}" >&2; exit 1; }
  done
  problems=("${kept[@]}")
}

# The checks refuse what they are there to refuse: a core that needs libstdc++, glibc 2.36 and an
# executable stack and exports more than retro_*, and a DLL that imports mingw-w64's C++ runtime DLLs.
self_test() {
  local fixtures expected
  fixtures=$(mktemp -d)
  trap 'rm -rf "$fixtures"' RETURN
  cat >"$fixtures/core.cpp" <<'EOF'
#include <stdlib.h>
#include <string>
#ifdef _WIN32
#define EXPORT __declspec(dllexport)
#else
#define EXPORT __attribute__((visibility("default")))
#endif
extern "C" EXPORT void retro_init(void) {}
extern "C" EXPORT unsigned not_retro(const char* s) { return std::string(s).size() + arc4random(); }
EOF
  g++ -shared -fPIC -Wl,-z,execstack -o "$fixtures/bad.so" "$fixtures/core.cpp"
  sed -i 's/ + arc4random()//' "$fixtures/core.cpp"
  x86_64-w64-mingw32-g++-posix -shared -o "$fixtures/bad.dll" "$fixtures/core.cpp"
  problems=()
  check_so "$fixtures/bad.so" aarch64
  check_dll "$fixtures/bad.dll"
  # What must be said of them, as extended regular expressions.
  for expected in "bad\.so is not for aarch64" "bad\.so asks for an executable stack" "bad\.so needs libstdc\+\+\.so\.6" "bad\.so needs GLIBC_2\.36," \
    "bad\.so needs symbol version GLIBCXX_" "bad\.so exports more than retro_\*: .*not_retro" \
    "bad\.so does not export retro_api_version" "bad\.dll imports libstdc\+\+-6\.dll" \
    "bad\.dll exports more than retro_\*: not_retro" "bad\.dll does not export .*retro_run"; do
    grep -qE "$expected" <<<"$(printf '%s\n' "${problems[@]}")" ||
      { echo "artefacts: the checks let a wrong core through: no \"$expected\" among:" >&2; printf '  %s\n' "${problems[@]}" >&2; exit 1; }
  done
  problems=()
}

self_test
for arch in x86_64 aarch64 armhf; do
  check_so "$folder/linux-$arch/tangleway_libretro.so" "$arch"
done
check_dll "$folder/windows-x86_64/tangleway_libretro.dll"
check_info "$folder/tangleway_libretro.info"
check_licences "$folder/licenses"
for arch in x86_64 aarch64 armhf; do
  check_kodi_zip "$kodi_folder/game.libretro.tangleway-$version-linux-$arch.zip" "$arch"
done
[ -f "$kodi_folder/game.libretro.tangleway-$version-linux-x86_64.zip" ] && kodi_self_test

if [ ${#problems[@]} -gt 0 ]; then
  echo "artefacts: FAILED, $folder/ is not fit to ship:" >&2
  printf '  %s\n' "${problems[@]}" >&2
  exit 1
fi
echo "artefacts: $folder/: the Linux cores need only glibc (up to GLIBC_$max_glibc), the DLL only Windows' DLLs;" \
  "each exports the $(wc -l <<<"$entry_points") retro_* entry points and nothing else; .info and licences in place;" \
  "$kodi_folder/: the Kodi add-on for each Linux core, one folder with addon.xml, buttonmap, strings, icon and licences"
