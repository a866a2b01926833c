#!/usr/bin/env bash
# Peak memory of the DOCX reader on each crafted Word file, with a release build: the
# reader (document_text_print) runs under an address-space limit (prlimit --as, 200 MB by
# default) and /usr/bin/time gives its largest resident set. Prints one table row per file.
# Usage: bench/docx_memory.sh <release build folder> [limit in MB]
set -euo pipefail
build=${1:?usage: docx_memory.sh <release build folder> [limit MB]}
limit_mb=${2:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/crafted_docx_write" "$work" >/dev/null
printf '| file | size | outcome | max RSS (MB) | seconds | under %s MB address space |\n|---|---|---|---|---|---|\n' "$limit_mb"
for file in "$work"/*.docx; do
  name=$(basename "$file" .docx)
  size=$(stat -c %s "$file")
  status=0
  /usr/bin/time -f '%M %e' -o "$work/time" \
    prlimit --as=$((limit_mb * 1024 * 1024)) "$build/bin/document_text_print" "$file" >"$work/out" 2>"$work/err" ||
    status=$?
  read -r rss_kb seconds < <(tail -n 1 "$work/time") || true
  if [ "$status" -eq 0 ]; then
    outcome="ok, $(wc -m <"$work/out") characters"
  else
    outcome=$(head -c 90 "$work/err" | tr '\n' ' ')
  fi
  held=$([ "$status" -le 1 ] && echo yes || echo "no (exit $status)")
  printf '| %s | %s B | %s | %s | %s | %s |\n' "$name" "$size" "$outcome" "$((rss_kb / 1024))" "$seconds" "$held"
done
