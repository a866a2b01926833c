#!/usr/bin/env bash
# Start-up benchmark: builds the release program and measures exec to the first light text
# under a private Xvfb display, of its frame (the title bar) and of its first screen's own
# text (below the title bar: the sign-in heading, as no account is signed in) and of the app
# taking the page over (typing in the sign-in's field reaches the app's state), on a first
# start (fresh data folder) and a warm start (the same folder again), beside two bare
# WebKitGTK views in a window like the program's, from a custom scheme: one painting a single
# static heading where a screen's heading stands, one painting the same built page. Then the
# modules the first screen waits for, with their sizes. Where a throwaway keyring can be had
# (dbus-run-session and gnome-keyring-daemon), the script runs again inside one and also times
# a signed-in start to Home, against the road's loopback account service.
#   bench/startup.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${ARDEL_STARTUP_KEYRING:-}" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target ardel ardel-core ardel-invoke startup_paint startup_bare \
    e2e_road_mocks >/dev/null
  if command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null; then
    ARDEL_STARTUP_KEYRING=1 exec tests/ai/with_keyring.sh "$0" "$@"
  fi
fi
bin=build/release/bin

# The window's size and background, as the program's configuration has them.
window=$(node -e 'const w = require("./config/app.json").window; console.log(w.width, w.height, w.background)')
read -r width height background <<<"$window"

work=$(mktemp -d)
Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb=$!
service=
# A stopped process's status (143) must not end the script before its work folder goes.
trap 'kill $xvfb $service 2>/dev/null; wait $xvfb $service 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

signed_in=()
if [ -n "${ARDEL_STARTUP_KEYRING:-}" ]; then
  # A home signed in through the keyring, with one course, started once so that it was
  # signed in last time; laid out as startup_paint lays out each run's home.
  coproc accounts { "$bin/e2e_road_mocks" config/core/prompts "$work/service.log"; }
  # shellcheck disable=SC2154 # set by coproc
  service=$accounts_PID
  read -r ARDEL_API_URL <&"${accounts[0]}"
  export ARDEL_API_URL
  home=$work/signed-in
  in_home() {
    HOME=$home XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config "$@"
  }
  course="$home/Documents/BIO 110 Cell Biology"
  mkdir -p "$course"
  echo "Week 1: cells and membranes" >"$course/Notes.txt"
  printf '%s\n' "{\"cmd\":\"import_course\",\"args\":{\"folder\":\"$course\"}}" \
    '{"cmd":"account_verify","args":{"email":"rosa@uni.example","code":"482913"}}' |
    in_home "$bin/ardel-invoke" >"$work/ready.log"
  [ "$(grep -c '"ok"' "$work/ready.log")" = 2 ] || { echo "the signed-in home was not made ready:"; cat "$work/ready.log"; exit 1; }
  in_home exec "$bin/ardel" &
  program=$!
  hint=$home/data/app.ardel.study/webview/localstorage/ardel_localhost_0.localstorage
  remembered() { [ -f "$hint" ] && [ "$(sqlite3 -cmd ".timeout 5000" "$hint" "select count(*) from ItemTable where key = 'ardel.start'" 2>/dev/null)" = 1 ]; }
  for _ in $(seq 200); do remembered && break; sleep 0.1; done
  kill $program
  wait $program 2>/dev/null || true
  remembered || { echo "the program did not remember the signed-in start"; exit 1; }
  signed_in=(--signed-in "$home")
fi

"$bin/startup_paint" "${1:-10}" "$width" "$height" "$bin/ardel" "${signed_in[@]}" \
  -- "$bin/startup_bare" build/release/dist "$width" "$height" "$background" \
  -- "$bin/startup_bare" --heading "$width" "$height" "$background"
node bench/first_screen_modules.mjs build/release/dist "Welcome to Ardel" "Your assignments"
