#!/usr/bin/env bash
# Runs a command under one BLAS configuration of Octave's OpenBLAS, so that
# the minimiser's runs can be compared across kernels and thread counts.
# Exits 77 (a skipped test) with a message when the machine cannot give the
# configuration; Octave's side (blas_runs.m) also skips if it did not take.
# Usage: blas_config.sh [--output <file>] <configuration> <command>...
#   --output  the command's output goes to <file> as well
#   own          the environment as it is: the machine's own kernel
#   prescott, nehalem, sandybridge, haswell   OPENBLAS_CORETYPE (x86-64 only)
#   reference    the reference BLAS (Debian's libblas3) by LD_LIBRARY_PATH
#   threads1, threads8   OPENBLAS_NUM_THREADS
set -euo pipefail
output=""
if [ "$1" = --output ]; then
    output=$2
    shift 2
fi
config=$1
shift
skip() {
    echo "SKIPPED: BLAS configuration $config: $*"
    exit 77
}
case "$config" in
own) ;;
prescott | nehalem | sandybridge | haswell)
    [ "$(uname -m)" = x86_64 ] || skip "OpenBLAS's $config kernel runs on x86-64 only"
    core=${config^}
    export OPENBLAS_CORETYPE=$core QUASIDIR_BLAS_CORE=$core
    ;;
reference)
    command -v dpkg >/dev/null || skip "no dpkg to find libblas3"
    library=$(dpkg -L libblas3 2>/dev/null | grep '/libblas\.so\.3$' | head -1 || true)
    [ -n "$library" ] && [ -e "$library" ] || skip "libblas3 is not installed"
    export LD_LIBRARY_PATH=$(dirname "$library")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
    export QUASIDIR_BLAS_REFERENCE=1
    ;;
threads1 | threads8)
    export OPENBLAS_NUM_THREADS=${config#threads}
    ;;
*)
    echo "blas_config.sh: unknown configuration $config" >&2
    exit 2
    ;;
esac
export QUASIDIR_BLAS_CONFIG=$config
if [ -z "$output" ]; then
    exec "$@"
fi
"$@" | tee "$output"
exit "${PIPESTATUS[0]}"
