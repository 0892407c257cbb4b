#!/usr/bin/env bash
# Runs a Windows program of the tests under Debian's Wine (/usr/lib/wine/wine64, which is not on
# PATH), headless and as any user, root included: no display, no debug chatter, and a Wine prefix
# of its own, build/wine, made on first use without Mono or Gecko (never the caller's WINEPREFIX,
# which a half-made prefix would have it remove).
# Usage: tests/libretro/wine.sh PROGRAM.exe [ARGUMENT...]   (the CMAKE_CROSSCOMPILING_EMULATOR of
#        the Windows build; Unix paths as arguments reach the program as Z:\ paths do)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || { echo "wine.sh: $wine not found: install Debian's wine64 (scripts/install-deps libretro does)" >&2; exit 1; }
export WINEPREFIX=$top/build/wine
export WINEDEBUG=-all
export WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY

# A prefix counts once wineboot has finished in it; one made halfway is made again. Runs that
# start together wait for the one making it.
mkdir -p "$(dirname "$WINEPREFIX")"
exec 8>"$WINEPREFIX.lock"
flock 8
if [ ! -f "$WINEPREFIX/.tangleway-ready" ]; then
  rm -rf "$WINEPREFIX"
  log=$(mktemp)
  # Mono and Gecko are left out (they would be asked for in a dialog that nobody answers).
  if ! WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot --init >"$log" 2>&1; then
    echo "wine.sh: wineboot --init failed in $WINEPREFIX:" >&2
    cat "$log" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
  /usr/lib/wine/wineserver -w
  touch "$WINEPREFIX/.tangleway-ready"
fi
exec 8>&-

exec "$wine" "$@"
