#!/usr/bin/env bash
# Checks the tree's layout and lint rules; every finding fails. Usage:
#   scripts/lint.sh [all|clang-format|clang-tidy|shellcheck|frontend] [build folder]
# clang-tidy reads the build's compile_commands.json (default build/dev).
set -euo pipefail
cd "$(dirname "$0")/.."
step=${1:-all}
build=${2:-build/dev}

cpp_files() { find src tests bench \( -name '*.cpp' -o -name '*.hpp' \) -print0; }
shell_files() { find scripts bench tests packaging .ci/run \( -name '*.sh' -o -name run \) -type f -print0; }

run_clang_format() { cpp_files | xargs -0 clang-format-14 --dry-run --Werror; }
run_clang_tidy() { scripts/clang_tidy.py "$build"; }
run_shellcheck() { shell_files | xargs -0 shellcheck; }
run_frontend() {
  cd frontend
  npx --no-install eslint --max-warnings 0 .
  npx --no-install prettier --check --log-level warn .
}

case $step in
  clang-format) run_clang_format ;;
  clang-tidy) run_clang_tidy ;;
  shellcheck) run_shellcheck ;;
  frontend) run_frontend ;;
  all) run_clang_format && run_shellcheck && (run_frontend) && run_clang_tidy ;;
  *) echo "unknown step: $step" >&2; exit 2 ;;
esac
