#!/usr/bin/env bash
# Runs each fixture of selftest_fixture.m in an Octave of its own, with a
# timeout and a limit on its address space, so that a self-test that hangs,
# or takes memory without bound, on a doctored file fails here instead of
# taking the machine. Three at a time; each leaves fixture_<name>.log and
# its exit status. One BLAS thread: OpenBLAS reserves address space for
# each of its threads, so the limit then holds Octave's own use.
# Usage: check_selftest_fixtures.sh <octave-run> <module dir> [<seconds per fixture>
#            [<KiB of address space>]]
set -euo pipefail
octave_run=$1
module_dir=$2
seconds=${3:-120}
kib=${4:-1048576}
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t names < <("$octave_run" "addpath ('$here'); selftest_fixture ()")
rm -f fixture_*.log fixture_*.status
export octave_run module_dir seconds kib here OPENBLAS_NUM_THREADS=1
printf '%s\n' "${names[@]}" | xargs -P 3 -I{} sh -c '
    status=0
    (ulimit -v "$kib" && exec timeout "$seconds" "$octave_run" \
        "addpath (\"$module_dir\", \"$here\"); selftest_fixture (\"$1\")") \
        >"fixture_$1.log" 2>&1 || status=$?
    echo "$status" >"fixture_$1.status"' sh {}
passed=0
failed=0
for name in "${names[@]}"; do
    status=$(cat "fixture_$name.status" 2>/dev/null || echo missing)
    if [ "$status" = 0 ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        [ "$status" = 124 ] && echo "FAILED $name: no answer within $seconds s"
        cat "fixture_$name.log"
    fi
done
echo "self-test fixtures: $passed passed, $failed failed"
[ "$failed" = 0 ] && [ "$passed" -gt 0 ]
