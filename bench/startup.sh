#!/usr/bin/env bash
# Start-up benchmark: builds the release program and measures exec to the first light text
# under a private Xvfb display, of its frame (the title bar) and of its first screen's own
# text (below the title bar: the sign-in heading, as no account is signed in), on a first
# start (fresh data folder) and a warm start (the same folder again), beside two bare
# WebKitGTK views in a window like the program's, from a custom scheme: one painting a single
# static heading where a screen's heading stands, one painting the same built page. Then the
# modules the first screen waits for, with their sizes.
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
node bench/first_screen_modules.mjs build/release/dist "Welcome to Ardel" "Your assignments"
