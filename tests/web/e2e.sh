#!/usr/bin/env bash
# The browser build's end-to-end test: builds the site (scripts/web --no-serve), installs the
# pinned npm packages into build/web-tests (npm-ci), then plays the site in headless Chromium
# (e2e.js): first, alone, the runs that time the game's answers and tap for less than one of its
# passes, so that nothing of the test's own competes with them; then, side by side, as they wait
# only for what they check, e2e.js' other runs, the site as an installable app that plays offline
# (app.js), the site in Firefox ESR and WebKitGTK (engines.js), and Lighthouse's audit of the page
# (lighthouse.js, whose figures are far inside its limits).
# Usage: e2e.sh path/to/desktop_frames path/to/maze_route   (run where fonts/visitor2.ttf is)
set -euo pipefail
frames=$(readlink -f "$1")
route=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
site="$root/dist/web"

bash "$root/scripts/web" --no-serve
"$here/npm-ci"
node "$here/e2e.js" "$site" "$frames" "$route" timed
pids=()
node "$here/e2e.js" "$site" "$frames" "$route" untimed & pids+=($!)
node "$here/app.js" "$site" "$frames" & pids+=($!)
node "$here/engines.js" "$site" "$frames" & pids+=($!)
node "$here/lighthouse.js" "$site" & pids+=($!)
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit "$failed"
