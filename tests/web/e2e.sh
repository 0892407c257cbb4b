#!/usr/bin/env bash
# The browser build's end-to-end test: builds the site (scripts/web --no-serve), installs the
# pinned puppeteer-core (npm ci) and plays the site in headless Chromium (e2e.js), checks it as an
# installable app that plays offline (app.js), and plays it in Firefox ESR, WebKitGTK and a
# cross-origin iframe (engines.js).
# Usage: e2e.sh path/to/desktop_frames path/to/maze_route   (run where fonts/visitor2.ttf is)
set -euo pipefail
frames=$(readlink -f "$1")
route=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

bash "$root/scripts/web" --no-serve
"$here/npm-ci"
node "$here/e2e.js" "$root/dist/web" "$frames" "$route"
node "$here/app.js" "$root/dist/web" "$frames"
node "$here/engines.js" "$root/dist/web" "$frames"
