#!/usr/bin/env bash
# A few Octave calls of the module under valgrind's memcheck. Octave itself
# is not clean under memcheck, so only errors with a frame in the module
# count: a heap overrun in the adapter shows here, not in the results.
# Usage: check_valgrind.sh <valgrind> <octave-run> <module dir>
set -euo pipefail
valgrind=$1
octave_run=$2
module_dir=$3
log=$PWD/octave_valgrind.log
OCTAVE="$valgrind --tool=memcheck --error-limit=no --log-file=$log $(command -v octave-cli)" \
    "$octave_run" "addpath ('$module_dir');
      r = quasidir ([1; 2], [1; 0], [2; 1], 0.5);
      assert (r, [0.125; 0.75]);
      for n = [1 7 100]
        S = ones (n, 3); quasidir (ones (n, 1), S, 2 * S, 1);
        quasidir (ones (n, 1), zeros (n, 2, 2), S, 1);
      end
      try, quasidir (1, single (1), 1, 1); catch, end
      try, quasidir (1, ones (2, 2), 1, 1); catch, end"
# memcheck separates its records with an empty "==pid== " line; a record
# that names the module in one of its frames is the module's.
module_errors=$(awk 'BEGIN { RS = "==[0-9]+== \n" } /quasidir\.mex|octave_adapter|quasidir_mex/' "$log")
if [ -n "$module_errors" ]; then
    echo "FAILED: memcheck errors in the module"
    echo "$module_errors"
    exit 1
fi
echo "memcheck: no error with a frame in the module"
