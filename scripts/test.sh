#!/usr/bin/env bash
# Builds the development preset (sanitizers on) and runs every test, as many at once as there
# are cores this process may use (more arguments go to ctest: -R, -j, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev --parallel "$(nproc)" "$@"
