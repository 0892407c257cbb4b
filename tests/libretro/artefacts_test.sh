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
#   the licences are there, the runtimes' with their exception.
# First it runs the same checks on cores built wrongly on purpose, each of which must be refused.
# Usage: tests/libretro/artefacts_test.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/../.."
folder=${1:-dist/libretro}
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

check_licences() {
  local licences=$1 name
  for name in tangleway proggytiny stb gcc-10 gcc-mingw-w64 mingw-w64; do
    [ -s "$licences/LICENSE.$name.txt" ] || problem "$licences/LICENSE.$name.txt is missing or empty"
  done
  cmp -s LICENSE "$licences/LICENSE.tangleway.txt" || problem "$licences/LICENSE.tangleway.txt is not the game's LICENSE"
  grep -q 'ProggyTiny' "$licences/LICENSE.proggytiny.txt" 2>/dev/null || problem "the font's licence does not name ProggyTiny"
  for name in gcc-10 gcc-mingw-w64; do
    grep -qi 'runtime library exception' "$licences/LICENSE.$name.txt" 2>/dev/null ||
      problem "LICENSE.$name.txt lacks the GCC Runtime Library Exception"
  done
  grep -qi 'winpthreads' "$licences/LICENSE.mingw-w64.txt" 2>/dev/null || problem "LICENSE.mingw-w64.txt does not cover winpthreads"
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

if [ ${#problems[@]} -gt 0 ]; then
  echo "artefacts: FAILED, $folder/ is not fit to ship:" >&2
  printf '  %s\n' "${problems[@]}" >&2
  exit 1
fi
echo "artefacts: $folder/: the Linux cores need only glibc (up to GLIBC_$max_glibc), the DLL only Windows' DLLs;" \
  "each exports the $(wc -l <<<"$entry_points") retro_* entry points and nothing else; .info and licences in place"
