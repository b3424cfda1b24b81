#!/usr/bin/env bash
# Builds and runs the consumer project twice: against the core installed
# from the build tree into a prefix inside the build tree, and with the
# source tree taken in through add_subdirectory. Each build's minimiser
# example must end with the lines that docs/guarantee.md shows.
# Usage: check_consumers.sh <cmake> <source dir> <build dir> <work dir> <c++ compiler>
set -euo pipefail
cmake=$1
src=$2
build=$3
work=$4
cxx=$5
rm -rf "$work"
mkdir -p "$work"

"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log"
test -f "$work/prefix/include/quasidir/two_loop.h"
test -f "$work/prefix/include/quasidir/minimize.h"
if find "$work/prefix" -name 'fp_rules.h' | grep -q .; then
    echo "FAILED: an internal header was installed"
    exit 1
fi

vectors=$src/toolbox/quasidir_golden.txt
"$cmake" -S "$src/tests/consumer" -B "$work/installed" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_PREFIX_PATH="$work/prefix" -DQUASIDIR_SUPPORT_DIR="$src/tests/support" \
    -DQUASIDIR_EXAMPLES_DIR="$src/docs/examples" >"$work/installed.log"
"$cmake" --build "$work/installed" >>"$work/installed.log"
"$work/installed/consumer" "$vectors"
python3 "$src/tests/check_docs.py" --cxx-output "$src/docs/guarantee.md" >"$work/example.expected"
example() {
    "$1/minimize_example" | tail -n 3 >"$work/example.out"
    if ! diff -u "$work/example.expected" "$work/example.out"; then
        echo "FAILED: $1/minimize_example does not end as docs/guarantee.md shows"
        exit 1
    fi
}
example "$work/installed"

"$cmake" -S "$src/tests/consumer" -B "$work/subdirectory" -DCMAKE_CXX_COMPILER="$cxx" \
    -DQUASIDIR_SOURCE_DIR="$src" -DQUASIDIR_SUPPORT_DIR="$src/tests/support" \
    -DQUASIDIR_EXAMPLES_DIR="$src/docs/examples" >"$work/subdirectory.log"
"$cmake" --build "$work/subdirectory" >>"$work/subdirectory.log"
"$work/subdirectory/consumer" "$vectors"
example "$work/subdirectory"
echo "both consumers give the pinned bits"
