#!/usr/bin/env bash
# Idle benchmark: the program's processor time and wake-ups while nothing changes, on four
# screens, as ratios against a bare WebKitGTK window (tests/e2e/idle_speed.mjs), in the dev
# build (the end-to-end page drives the screens).
#   bench/idle.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ARDEL_BUILD:-build/dev}
cmake --build "$build" --target ardel ardel-core-standin startup_bare >/dev/null
IDLE_SECONDS=${1:-60} ARDEL_BIN=$PWD/$build/bin/ardel ARDEL_SOURCE_DIR=$PWD ARDEL_ARTIFACTS=$PWD/$build/artifacts/e2e \
  STANDIN=$PWD/$build/bin/ardel-core-standin STARTUP_BARE=$PWD/$build/bin/startup_bare \
  XVFB=$(command -v Xvfb) WEBKIT_WEBDRIVER=$(command -v WebKitWebDriver) NODE=$(command -v node) \
  DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus tests/e2e/run.sh tests/e2e/idle_speed.mjs
