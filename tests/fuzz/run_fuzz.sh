#!/usr/bin/env bash
# Runs one fuzz target from its committed corpus (every input of which, regression cases
# included, runs first), then mutates for a while. New inputs go to a work folder of the build
# tree; a crash leaves its input there as crash-*, to be committed to the corpus once mended.
# usage: run_fuzz.sh TARGET CORPUS WORK [SECONDS]
# Without SECONDS (or ARDEL_FUZZ_SECONDS), the run sets the time from the cores it may use:
# the targets together take about a minute of them, each 10 to 30 s.
set -euo pipefail
target=$1 corpus=$2 work=$3
seconds=${4:-${ARDEL_FUZZ_SECONDS:-}}
if [ -z "$seconds" ]; then
  seconds=$((5 * $(nproc)))
  ((seconds < 10)) && seconds=10
  ((seconds > 30)) && seconds=30
fi
mkdir -p "$work/found"
exec "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/found" "$corpus"
