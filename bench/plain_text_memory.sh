#!/usr/bin/env bash
# Peak memory and time of the plain-text reader on 50 MB files, with a release build: a real
# text in Windows-1252, the same in Shift_JIS, notes with a NUL-filled tail and compressed data
# named data.csv, each read by document_text_print; /usr/bin/time gives the largest resident
# set. Prints one table row per file, beside the file's size.
# Usage: bench/plain_text_memory.sh <release build folder>
set -euo pipefail
build=${1:?usage: plain_text_memory.sh <release build folder>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import random, sys
from pathlib import Path
work = Path(sys.argv[1])
size = 50 * 1024 * 1024
french = "L’élève doit rendre son œuvre « complète » avant la fête de Noël. À bientôt, chère équipe.\n"
japanese = "日本語の授業では、毎週ひらがなとカタカナの練習をします。宿題は金曜日までに提出してください。\n"
(work / "french.txt").write_bytes((french * (size // len(french.encode("cp1252")) + 1)).encode("cp1252")[:size])
(work / "japanese.txt").write_bytes((japanese * (size // len(japanese.encode("shift_jis")) + 1)).encode("shift_jis")[:size])
notes = ("Week one: sorting and searching.\n" * 30000).encode()
(work / "notes.txt").write_bytes(notes + bytes(size - len(notes)))
(work / "data.csv").write_bytes(random.Random(1).randbytes(size))
PY
printf '| file | size (MB) | characters read | max RSS (MB) | seconds |\n|---|---|---|---|---|\n'
for file in "$work"/*.txt "$work"/*.csv; do
  /usr/bin/time -f '%M %e' -o "$work/time" "$build/bin/document_text_print" "$file" >"$work/out" 2>"$work/err" || true
  read -r rss_kb seconds < <(tail -n 1 "$work/time")
  printf '| %s | %s | %s | %s | %s |\n' "$(basename "$file")" "$(($(stat -c %s "$file") / 1048576))" \
    "$(wc -m <"$work/out")" "$((rss_kb / 1024))" "$seconds"
done
