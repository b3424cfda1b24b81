#!/usr/bin/env bash
# CheckSourceLists.cmake's exit status, which is all CTest reads of it: 0 on
# the tree's package builds, and not 0 on a copy of one that misses a
# source of the build's list, names one more, or names one in a comment
# only.
# Usage: check_source_lists_status.sh <cmake> <CheckSourceLists.cmake> <packaging/octave/Makefile>
#            <packaging/matlab/quasidir_build.m> <octave list> <matlab list> <work dir>
set -u
cmake=$1
check=$2
makefile=$3
build_m=$4
octave_list=$5
matlab_list=$6
work=$7
rm -rf "$work"
mkdir -p "$work"

# The first .cpp of a list, by its src/ name.
first_cpp() { awk '$2 ~ /\.cpp$/ {print $2; exit}' "$1"; }
octave_cpp=$(first_cpp "$octave_list")
matlab_cpp=$(first_cpp "$matlab_list")
# <file> <name>: the file without the name, wherever it stands.
without() { sed -E "s/(^|[^A-Za-z0-9_/])${2//./\\.}([^A-Za-z0-9_]|$)/\1\2/g" "$1"; }

cp "$makefile" "$work/clean.mk"
cp "$build_m" "$work/clean.m"
without "$makefile" "$octave_cpp" >"$work/missing.mk"
{ cat "$makefile"; echo "EXTRA := extra_source.cpp"; } >"$work/extra.mk"
{ without "$makefile" "$octave_cpp"; echo "# $octave_cpp"; } >"$work/commented.mk"
without "$build_m" "$matlab_cpp" >"$work/missing.m"
{ cat "$build_m"; echo "extra = 'extra_source.cpp';"; } >"$work/extra.m"
{ without "$build_m" "$matlab_cpp"; echo "% $matlab_cpp"; } >"$work/commented.m"

failures=0
# <Makefile> <quasidir_build.m> <expected status: 0, or 1 for any other>
expect() {
    "$cmake" -DMAKEFILE="$work/$1" -DBUILD_M="$work/$2" -DOCTAVE_LIST="$octave_list" \
        -DMATLAB_LIST="$matlab_list" -P "$check" >"$work/$1-$2.log" 2>&1
    local status=$?
    if { [ "$3" -eq 0 ] && [ $status -ne 0 ]; } || { [ "$3" -ne 0 ] && [ $status -eq 0 ]; }; then
        echo "FAILED: $1 with $2: exit status $status, expected $([ "$3" -eq 0 ] && echo 0 || echo "not 0")"
        cat "$work/$1-$2.log"
        failures=$((failures + 1))
    else
        echo "$1 with $2: exit status $status, as expected"
    fi
}
expect clean.mk clean.m 0
expect missing.mk clean.m 1
expect extra.mk clean.m 1
expect commented.mk clean.m 1
expect clean.mk missing.m 1
expect clean.mk extra.m 1
expect clean.mk commented.m 1
# Each bad copy differs from the tree's file.
for f in missing.mk extra.mk missing.m extra.m; do
    if cmp -s "$work/$f" "$work/clean.${f##*.}"; then
        echo "FAILED: $f is the tree's file"
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
