#!/usr/bin/env bash
# Runs each fixture of selftest_fixture.m in an Octave of its own, with a
# timeout, so that a self-test that hangs on a doctored file fails here.
# Usage: check_selftest_fixtures.sh <octave-run> <module dir> [<seconds per fixture>]
set -euo pipefail
octave_run=$1
module_dir=$2
seconds=${3:-120}
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t names < <("$octave_run" "addpath ('$here'); selftest_fixture ()")
run_one() {
    timeout "$seconds" "$octave_run" "addpath ('$module_dir', '$here'); selftest_fixture ('$1')" \
        >"fixture_$1.log" 2>&1
}
passed=0
failed=0
for name in "${names[@]}"; do
    if run_one "$name"; then
        passed=$((passed + 1))
    else
        status=$?
        failed=$((failed + 1))
        [ "$status" = 124 ] && echo "FAILED $name: no answer within $seconds s"
        cat "fixture_$name.log"
    fi
done
echo "self-test fixtures: $passed passed, $failed failed"
[ "$failed" = 0 ] && [ "$passed" -gt 0 ]
