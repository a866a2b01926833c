#!/usr/bin/env bash
# Start-up benchmark: builds the release program and measures exec to the first light text
# of its first screen under a private Xvfb display, on a first start (fresh data folder) and
# a warm start, beside two bare WebKitGTK views in a window like the program's, from a custom
# scheme: one painting a single static heading, one painting the same built page.
#   bench/startup.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target ardel startup_paint startup_bare >/dev/null

# The window's size and background, as the program's configuration has them.
window=$(node -e 'const w = require("./config/app.json").window; console.log(w.width, w.height, w.background)')
read -r width height background <<<"$window"

work=$(mktemp -d)
Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n1 "$work/display")" build/release/bin/startup_paint "${1:-10}" "$width" "$height" \
  build/release/bin/ardel -- build/release/bin/startup_bare build/release/dist "$width" "$height" "$background" \
  -- build/release/bin/startup_bare --heading "$width" "$height" "$background"
