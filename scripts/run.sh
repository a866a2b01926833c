#!/usr/bin/env bash
# Builds the release program and what ships with it (no tests or benchmarks) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target ardel
exec build/release/bin/ardel "$@"
