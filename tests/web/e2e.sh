#!/usr/bin/env bash
# The browser build's end-to-end test: builds the site (scripts/web --no-serve), installs the
# pinned npm packages into build/web-tests (npm-ci), plays the site in headless Chromium (e2e.js),
# then, side by side, checks it as an installable app that plays offline (app.js) and plays it in
# Firefox ESR and WebKitGTK (engines.js). e2e.js runs alone: it times the game's answers to keys.
# Usage: e2e.sh path/to/desktop_frames path/to/maze_route   (run where fonts/visitor2.ttf is)
set -euo pipefail
frames=$(readlink -f "$1")
route=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

bash "$root/scripts/web" --no-serve
"$here/npm-ci"
node "$here/e2e.js" "$root/dist/web" "$frames" "$route"
# app.js and engines.js measure no time: they wait only for what they check, so they share the machine.
node "$here/app.js" "$root/dist/web" "$frames" & app=$!
node "$here/engines.js" "$root/dist/web" "$frames" & engines=$!
failed=0
wait "$app" || failed=1
wait "$engines" || failed=1
exit "$failed"
