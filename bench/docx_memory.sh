#!/usr/bin/env bash
# Peak memory and processor time of the Word reader on each crafted Word file, with a release
# build: the reading helper (ardel-read-text docx) reads each under its own address-space
# limit (200 MB by default) and 2 s of processor time, as the program runs it, and
# /usr/bin/time gives its largest resident set. Prints one table row per file.
# Usage: bench/docx_memory.sh <release build folder> [limit in MB]
set -euo pipefail
build=${1:?usage: docx_memory.sh <release build folder> [limit MB]}
limit_mb=${2:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/crafted_docx_write" "$work" >/dev/null
printf '| file | size | outcome | max RSS (MB) | processor s |\n|---|---|---|---|---|\n'
for file in "$work"/*.docx; do
  name=$(basename "$file" .docx)
  size=$(stat -c %s "$file")
  status=0
  /usr/bin/time -f '%M %U %S' -o "$work/time" \
    "$build/bin/ardel-read-text" docx $((limit_mb * 1000 * 1000)) 2 <"$file" >"$work/out" 2>/dev/null || status=$?
  read -r rss_kb user system < <(tail -n 1 "$work/time") || true
  case $status in
    0) outcome="ok, $(wc -m <"$work/out") characters" ;;
    5) outcome="ok, cut, $(wc -m <"$work/out") characters" ;;
    3) outcome=$(head -c 90 "$work/out" | tr '\n' ' ') ;;
    *) outcome="This document is too complex to read (exit $status)" ;;
  esac
  printf '| %s | %s B | %s | %s | %s |\n' "$name" "$size" "$outcome" "$((rss_kb / 1024))" \
    "$(echo "$user + $system" | bc)"
done
