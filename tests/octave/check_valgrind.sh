#!/usr/bin/env bash
# Octave calls of the module under valgrind's memcheck, with a full leak
# check. Octave itself is not clean under memcheck, so only records with a
# frame in the module count: a heap overrun in the adapter, or a block the
# module takes and never gives back (a dimension copy per call, scratch
# lost on an error or kept after the module is cleared), shows here, not in
# the results. Everything is cleared before Octave exits, so that even a
# block still reachable then is the module's fault; memcheck keeps the
# module's symbols after it is unloaded.
# Usage: check_valgrind.sh <valgrind> <octave-run> <module dir> <scratch_probe dir>
set -euo pipefail
valgrind=$1
octave_run=$2
module_dir=$3
probe_dir=$4
log=$PWD/octave_valgrind.log
# valgrind must first be able to run Octave at all: where it cannot (an
# instruction it does not know in a library that Octave loads, say), the
# suite has nothing to say about the module and is skipped.
probe=$PWD/octave_valgrind_probe.log
if ! "$valgrind" --tool=none -q "$(command -v octave-cli)" --no-gui --norc --no-history \
        --no-window-system --eval 'disp ("octave ran to the end")' >"$probe" 2>&1 \
        || ! grep -q "octave ran to the end" "$probe"; then
    echo "SKIPPED: $valgrind --tool=none cannot run octave-cli to the end here:"
    tail -n 5 "$probe"
    exit 77
fi
# Octave under memcheck, as one program for octave-run: the paths may hold
# spaces.
wrapper=$PWD/octave_under_memcheck
printf '#!/usr/bin/env bash\nexec %q --tool=memcheck --error-limit=no --leak-check=full --show-leak-kinds=all --keep-debuginfo=yes --log-file=%q %q "$@"\n' \
    "$valgrind" "$log" "$(command -v octave-cli)" >"$wrapper"
chmod +x "$wrapper"
OCTAVE=$wrapper "$octave_run" "addpath ('$module_dir', '$probe_dir');
      r = quasidir ([1; 2], [1; 0], [2; 1], 0.5);
      assert (r, [0.125; 0.75]);
      for n = [1 7 100]
        S = ones (n, 3); quasidir (ones (n, 1), S, 2 * S, 1);
        quasidir (ones (n, 1), zeros (n, 2, 2), S, 1);
      end
      try, quasidir (1, single (1), 1, 1); catch, end
      try, quasidir (1, ones (2, 2), 1, 1); catch, end
      for k = 1:3
        try, scratch_probe (100, 3, 1); catch, end
      end
      scratch_probe (100, 3, 0);
      clear all"
# memcheck separates its records with an empty "==pid== " line; a record
# that names a module (quasidir.mex, scratch_probe.mex) in one of its frames
# is the module's.
module_errors=$(awk 'BEGIN { RS = "==[0-9]+== \n" } /\.mex\)|octave_adapter|quasidir_mex/' "$log")
if [ -n "$module_errors" ]; then
    echo "FAILED: memcheck errors or leaks in the module"
    echo "$module_errors"
    exit 1
fi
echo "memcheck: no error or leak with a frame in the module"
