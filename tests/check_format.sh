#!/usr/bin/env bash
# Every C and C++ file of the repository is formatted as .clang-format says.
# Usage: check_format.sh <clang-format> <source dir>
set -euo pipefail
cd "$2"
git ls-files -z -- '*.c' '*.cpp' '*.h' | xargs -0 "$1" --dry-run --Werror
echo "formatting: clean"
