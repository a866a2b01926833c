#!/usr/bin/env bash
# Runs clang-tidy (the tree's .clang-tidy) over every C++ file of a build's compile_commands.json,
# except generated ones, in parallel. Usage: scripts/clang_tidy.sh [build folder] [file ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build/dev}")
shift || true
jobs=${ARDEL_LINT_JOBS:-$(nproc)}
tidy=${CLANG_TIDY:-clang-tidy-14}

if (($#)); then
  files=("$@")
else
  mapfile -t files < <(grep -o '"file": "[^"]*"' "$build/compile_commands.json" | cut -d'"' -f4 |
    grep -E "^$root/(src|tests|bench)/" | sort -u)
fi

# Clang does not announce co_await support to Asio through libstdc++'s <coroutine>; say it here.
printf '%s\0' "${files[@]}" |
  xargs -0 -n 1 -P "$jobs" "$tidy" -p "$build" --quiet --extra-arg=-DASIO_HAS_CO_AWAIT=1
