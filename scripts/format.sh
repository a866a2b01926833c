#!/usr/bin/env bash
# Lays out the C++ (clang-format, .clang-format) and the front end (Prettier) in place.
set -euo pipefail
cd "$(dirname "$0")/.."
find src tests bench \( -name '*.cpp' -o -name '*.hpp' \) -print0 | xargs -0 clang-format-14 -i
cd frontend && npx --no-install prettier --write --log-level warn .
