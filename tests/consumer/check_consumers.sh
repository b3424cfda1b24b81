#!/usr/bin/env bash
# Builds and runs the consumer project twice: against the core installed
# from the build tree into a prefix inside the build tree, with the
# example that the package installs, and with the source tree taken in
# through add_subdirectory. The installed examples' own project is built
# too. Each build's minimiser example must end with the lines that
# docs/guarantee.md shows.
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
test -f "$work/prefix/include/quasidir/progress.h"
examples=$work/prefix/share/quasidir/examples
for f in "$src"/docs/examples/*; do
    if ! cmp -s "$f" "$examples/$(basename "$f")"; then
        echo "FAILED: $(basename "$f") is not installed as it stands in docs/examples"
        exit 1
    fi
done
if find "$work/prefix" -name 'fp_rules.h' | grep -q .; then
    echo "FAILED: an internal header was installed"
    exit 1
fi

vectors=$src/toolbox/quasidir_golden.txt
"$cmake" -S "$src/tests/consumer" -B "$work/installed" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_PREFIX_PATH="$work/prefix" -DQUASIDIR_SUPPORT_DIR="$src/tests/support" \
    -DQUASIDIR_EXAMPLES_DIR="$examples" >"$work/installed.log"
"$cmake" --build "$work/installed" >>"$work/installed.log"
"$work/installed/consumer" "$vectors"
python3 "$src/tests/check_docs.py" --cxx-output "$src/docs/guarantee.md" >"$work/example.expected"
example() {
    "$1" 2>"$work/example.progress" | tail -n 3 >"$work/example.out"
    if ! diff -u "$work/example.expected" "$work/example.out"; then
        echo "FAILED: $1 does not end as docs/guarantee.md shows"
        exit 1
    fi
    # The progress line: rewritten in place, ended once.
    if ! grep -q $'^\riteration .*calls .*optimality' "$work/example.progress" ||
        [ "$(wc -l <"$work/example.progress")" -ne 1 ]; then
        echo "FAILED: $1 shows no progress line on stderr"
        exit 1
    fi
}
example "$work/installed/minimize_example"

# The examples' own project, from the installed copy, as a user builds it.
"$cmake" -S "$examples" -B "$work/examples" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/examples.log"
"$cmake" --build "$work/examples" >>"$work/examples.log"
example "$work/examples/minimize_rosenbrock"

"$cmake" -S "$src/tests/consumer" -B "$work/subdirectory" -DCMAKE_CXX_COMPILER="$cxx" \
    -DQUASIDIR_SOURCE_DIR="$src" -DQUASIDIR_SUPPORT_DIR="$src/tests/support" \
    -DQUASIDIR_EXAMPLES_DIR="$src/docs/examples" >"$work/subdirectory.log"
"$cmake" --build "$work/subdirectory" >>"$work/subdirectory.log"
"$work/subdirectory/consumer" "$vectors"
example "$work/subdirectory/minimize_example"
echo "both consumers give the pinned bits"
