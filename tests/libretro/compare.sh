#!/usr/bin/env bash
# Checks the frames core_test wrote (NAME-SECOND.ppm: menu-S, level<N>-S) against the desktop's
# frames of the same screen and second, drawn by the host build's desktop_frames.
# Usage: compare.sh FRAMES_FOLDER HOST_BUILD   (HOST_BUILD: the desktop build, e.g. build/check)
set -euo pipefail
folder=$(readlink -f "$1")
host=$(readlink -f "$2")
frames_tool=$host/tests/desktop_frames
compare_tool=$host/tests/compare_frames
for tool in "$frames_tool" "$compare_tool"; do
  [ -x "$tool" ] || { echo "compare.sh: $tool not built (build the host build first)" >&2; exit 2; }
done
shopt -s nullglob
frames=("$folder"/*.ppm)
[ ${#frames[@]} -gt 0 ] || { echo "compare.sh: no frames in $folder" >&2; exit 1; }

failed=0 checked=0
for frame in "${frames[@]}"; do
  name=$(basename "$frame" .ppm)
  screen=${name%-*} second=${name##*-}
  [[ $second =~ ^[0-9]+$ ]] || { echo "compare.sh: $name names no second" >&2; failed=1; continue; }
  model=$(mktemp -d)
  case $screen in
    menu) (cd "$host" && "$frames_tool" "$second" "$model" >/dev/null) && want=$model/menu.ppm ;;
    level[0-6]) (cd "$host" && "$frames_tool" "$second" "$model" "${screen#level}" >/dev/null) && want=$model/$screen.ppm ;;
    *) echo "compare.sh: $name is no screen it knows" >&2; failed=1; rm -rf "$model"; continue ;;
  esac
  if "$compare_tool" "$screen" "$frame" "$want"; then
    checked=$((checked + 1))
  else
    echo "compare.sh: $name differs from the desktop's (the desktop's kept as $folder/$name.desktop.pnm)" >&2
    cp "$want" "$folder/$name.desktop.pnm"
    failed=1
  fi
  rm -rf "$model"
done
[ "$failed" = 0 ] || exit 1
echo "compare.sh: $checked frames equal to the desktop's for their seconds"
