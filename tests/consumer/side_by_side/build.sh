#!/usr/bin/env bash
# Configures and builds the side-by-side programs in <work dir>, the core
# taken in from the source tree; says which peer libraries were found.
# Usage: build.sh <cmake> <source dir> <work dir> <c++ compiler>
set -euo pipefail
cmake=$1
src=$2
work=$3
cxx=$4
rm -rf "$work"
mkdir -p "$work"
if ! "$cmake" -S "$src/tests/consumer/side_by_side" -B "$work" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE=Release -DQUASIDIR_SOURCE_DIR="$src" >"$work/configure.log" 2>&1 ||
    ! "$cmake" --build "$work" -j2 >"$work/build.log" 2>&1; then
    cat "$work"/*.log
    echo "FAILED: the side-by-side programs did not build"
    exit 1
fi
for library in quasidir lbfgs nlopt ceres; do
    if [ -x "$work/fit_$library" ]; then
        echo "built: $library"
    else
        echo "not found, not built: $library"
    fi
done
