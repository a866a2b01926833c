#!/usr/bin/env bash
# Start-up benchmark: builds the release program and measures exec to the first paint of
# the page under a private Xvfb display, with a fresh data folder per run.
#   bench/startup.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target ardel startup_paint >/dev/null

work=$(mktemp -d)
Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n1 "$work/display")" build/release/bin/startup_paint build/release/bin/ardel "${1:-10}"
