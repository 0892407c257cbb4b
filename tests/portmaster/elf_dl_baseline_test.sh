#!/usr/bin/env bash
# scripts/elf-dl-baseline on a small library built here: one that needs dlopen, dlsym and dlclose
# at GLIBC_2.34, other libc.so.6 symbols at GLIBC_2.2.5, and the marker need GLIBC_ABI_DT_RELR
# (packed relative relocations; glibc refuses such a library without it). After the edit the
# three symbols must be at the version an older libdl.so.2 defines them at (a stand-in with
# exactly those version definitions), GLIBC_2.34 must be gone, GLIBC_2.2.5 and GLIBC_ABI_DT_RELR
# must stay, libdl.so.2 must be needed, and the library must still load here and call dlopen.
# Files it cannot edit (not ELF, cut short, without symbol versions) must end it with status 1
# and a message naming the file, and stay as they were.
# Usage: tests/portmaster/elf_dl_baseline_test.sh   (on x86_64; needs cc, patchelf and python3)
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "elf_dl_baseline_test: $*" >&2; exit 1; }
[ "$(uname -m)" = x86_64 ] || fail "the fixtures are built for x86_64, not $(uname -m)"

# The older system's libdl.so.2, as far as elf-dl-baseline reads it: its version definitions.
cat >"$work/libdl.c" <<'EOF'
void *dlopen(const char *file, int mode) { (void)file; (void)mode; return 0; }
void *dlsym(void *handle, const char *name) { (void)handle; (void)name; return 0; }
int dlclose(void *handle) { (void)handle; return 0; }
EOF
printf 'GLIBC_2.2.5 { global: dlopen; dlsym; dlclose; local: *; };\n' >"$work/libdl.map"
cc -shared -fPIC -nostdlib -Wl,-soname,libdl.so.2 -Wl,--version-script="$work/libdl.map" \
  -o "$work/old-libdl.so.2" "$work/libdl.c"

# The library to edit: a pointer table gives it relative relocations, packed as DT_RELR.
cat >"$work/fixture.c" <<'EOF'
#include <dlfcn.h>
#include <string.h>
static const char *names[] = {"libm.so.6", "cos"};
/* 1 when libm's cos, found through dlopen and dlsym, gives cos(0) = 1. */
int cos_through_dlopen(void)
{
    void *libm = dlopen(names[0], RTLD_NOW);
    if (libm == NULL || strlen(names[1]) != 3)
        return 0;
    double (*cosine)(double) = (double (*)(double))dlsym(libm, names[1]);
    int found = cosine != NULL && cosine(0.0) == 1.0;
    dlclose(libm);
    return found;
}
EOF
cc -shared -fPIC -O1 -Wl,-z,pack-relative-relocs -o "$work/libfixture.so" "$work/fixture.c"

# The libc.so.6 versions a library needs, one a line, and the version each of its undefined
# dl* symbols has.
libc_needs() { readelf -VW "$1" | sed -n '/Version needs section/,$p' | awk '/File:/ { file = $5 } /Name:/ && file == "libc.so.6" { print $3 }' | sort; }
dl_versions() { readelf --dyn-syms -W "$1" | awk '$7 == "UND" && $8 ~ /^dl(open|sym|close)@/ { print $8 }' | sort; }
loads() { python3 -c 'import ctypes, sys; sys.exit(0 if ctypes.CDLL(sys.argv[1]).cos_through_dlopen() == 1 else 1)' "$1"; }

# The fixture is what this test is about, or the test proves nothing.
[ "$(libc_needs "$work/libfixture.so")" = "$(printf '%s\n' GLIBC_2.2.5 GLIBC_2.34 GLIBC_ABI_DT_RELR)" ] ||
  fail "the fixture's libc.so.6 needs are not GLIBC_2.2.5, GLIBC_2.34 and GLIBC_ABI_DT_RELR: $(libc_needs "$work/libfixture.so" | tr '\n' ' ')"
readelf -dW "$work/libfixture.so" | grep -q '(RELR)' || fail "the fixture has no DT_RELR relocations"
loads "$work/libfixture.so" || fail "the fixture does not load and call dlopen before the edit"

scripts/elf-dl-baseline "$work/libfixture.so" "$work/old-libdl.so.2" >"$work/out.txt" 2>&1 ||
  fail "elf-dl-baseline failed on the fixture: $(cat "$work/out.txt")"
[ "$(dl_versions "$work/libfixture.so")" = "$(printf '%s\n' dlclose@GLIBC_2.2.5 dlopen@GLIBC_2.2.5 dlsym@GLIBC_2.2.5)" ] ||
  fail "dlopen, dlsym and dlclose were not moved to GLIBC_2.2.5: $(dl_versions "$work/libfixture.so" | tr '\n' ' ')"
[ "$(libc_needs "$work/libfixture.so")" = "$(printf '%s\n' GLIBC_2.2.5 GLIBC_ABI_DT_RELR)" ] ||
  fail "the libc.so.6 needs after the edit are not GLIBC_2.2.5 and GLIBC_ABI_DT_RELR: $(libc_needs "$work/libfixture.so" | tr '\n' ' ')"
readelf -dW "$work/libfixture.so" | grep -q 'NEEDED.*\[libdl\.so\.2\]' || fail "libdl.so.2 is not needed after the edit"
loads "$work/libfixture.so" || fail "the edited library does not load here or its dlopen fails"
echo "elf_dl_baseline_test: $(cat "$work/out.txt")"

# What it cannot edit: status 1, one message naming the file, the file unchanged.
printf 'not a library\n' >"$work/text.so"
head -c 200 "$work/libfixture.so" >"$work/short.so"
cc -shared -fPIC -nostdlib -o "$work/unversioned.so" "$work/libdl.c"
for file in text.so short.so unversioned.so; do
  cp "$work/$file" "$work/$file.before"
  status=0
  "$top/scripts/elf-dl-baseline" "$work/$file" "$work/old-libdl.so.2" >"$work/out.txt" 2>&1 || status=$?
  [ "$status" -eq 1 ] || fail "$file: status $status, not 1: $(cat "$work/out.txt")"
  [ "$(wc -l <"$work/out.txt")" -eq 1 ] && grep -q "^elf-dl-baseline: cannot .*$work/$file" "$work/out.txt" ||
    fail "$file: not one message naming the file: $(cat "$work/out.txt")"
  cmp -s "$work/$file" "$work/$file.before" || fail "$file was changed"
  echo "elf_dl_baseline_test: $file: $(cat "$work/out.txt")"
done
[ -z "$(find "$work" -name '.*' -type f)" ] || fail "a half-made copy was left: $(find "$work" -name '.*' -type f)"
echo "elf_dl_baseline_test: passed"
