#!/usr/bin/env bash
# Runs one fuzz target for a number of seconds, starting from its committed corpus (every
# input of which, regression cases included, runs first). New inputs go to a work folder
# of the build tree; a crash leaves its input there as crash-*, to be committed to the
# corpus once mended.
# usage: run_fuzz.sh TARGET CORPUS WORK SECONDS
set -euo pipefail
target=$1 corpus=$2 work=$3 seconds=$4
mkdir -p "$work/found"
exec "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/found" "$corpus"
