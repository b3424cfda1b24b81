#!/usr/bin/env bash
# Runs fuzz_selftest.m in an Octave of its own with a timeout and a limit on
# its address space, one BLAS thread, so that a crash, a hang or a runaway
# allocation on a mutated golden file fails here; the file that did it is
# left in selftest_fuzz/last.txt below the current folder.
# Usage: fuzz_selftest.sh <octave-run> <module dir> <seed> <files> [<seconds> [<KiB>]]
#   seconds: the time to fuzz for, if fewer files are done by then; the
#   timeout is two minutes more
set -euo pipefail
octave_run=$1
module_dir=$2
seed=$3
files=$4
seconds=${5:-Inf}
kib=${6:-1048576}
here=$(cd "$(dirname "$0")" && pwd)
status=0
limit=$([ "$seconds" = Inf ] && echo 3600 || echo $((seconds + 120)))
(ulimit -v "$kib" && OPENBLAS_NUM_THREADS=1 exec timeout "$limit" "$octave_run" \
    "addpath ('$module_dir', '$here'); fuzz_selftest ($seed, $files, $seconds)") || status=$?
case $status in
0) exit 0 ;;
124) echo "FAILED: no answer within $limit s; the file: $PWD/selftest_fuzz/last.txt" ;;
*) echo "FAILED: exit status $status; the file: $PWD/selftest_fuzz/last.txt" ;;
esac
exit 1
