#!/usr/bin/env bash
# Compares what ran under each BLAS configuration: kind "runs", the runs
# that blas_runs.m wrote (the same flag, iterations, funcCount and bits of f
# and x in every one); kind "demo", the figures that the demo printed for
# its quasidir runs (every row of their iteration tables, their flag,
# iterations and funcCount, the answer and x(1:4)), without the times and
# the m-code runs, whose products go through the BLAS. A configuration
# that was skipped has no file and is named as such.
# Usage: check_blas_runs.sh <folder> runs|demo <configuration>...
set -euo pipefail
folder=$1
kind=$2
shift 2
figures() {
    if [ "$kind" = runs ]; then
        cat "$1"
    else
        awk '/^ +[0-9]+ +[0-9]+ +[-0-9.e+]+ +[0-9.e+-]+/ || /^  answer:/ || /^  x\(1:4\)/ ||
             /^== / {print; next}
             /^  quasidir / {print $1, $2, $3, $4}' "$1"
    fi
}
first=""
compared=0
for config in "$@"; do
    file=$folder/${kind}_$config.txt
    if [ ! -s "$file" ]; then
        echo "SKIPPED: no $kind under $config (that configuration was skipped)"
        continue
    fi
    figures "$file" >"$folder/${kind}_$config.figures"
    if [ -z "$first" ]; then
        first=$config
        echo "$(wc -l <"$folder/${kind}_$config.figures") lines of $kind under $config"
    elif ! diff -u "$folder/${kind}_$first.figures" "$folder/${kind}_$config.figures"; then
        echo "FAILED: the $kind under $config differ from those under $first"
        exit 1
    else
        echo "the $kind under $config are those under $first"
    fi
    compared=$((compared + 1))
done
if [ "$compared" -lt 2 ]; then
    echo "SKIPPED: fewer than two configurations ran"
    exit 77
fi
