#!/usr/bin/env bash
# Ctrl-C in a run of lbfgs_minimize, in an interactive Octave that reads its
# commands from a pipe: a fun that sends Octave SIGINT at call 31 stops the
# run; lbfgs_minimize('interrupted') then gives its last accepted point,
# the point of the same run cut off by a budget of 30 calls, with 31 calls
# of fun counted, the interrupted one too; the next run that ends well
# forgets it. A SIGINT in the first call of fun, before f and g at x0
# exist, keeps nothing; with differences, the calls of fun are counted
# (30 in the 10 points of 3 calls before call 31, and call 31).
# Usage: check_interrupt.sh <octave-cli> <module dir> <tests/support dir>
set -euo pipefail
octave=$1
module=$2
support=$3
here=$(cd "$(dirname "$0")" && pwd)
log=$(printf '%s\n' \
    "crash_dumps_octave_core (false); addpath ('$module', '$here', '$support');" \
    "p = mgh_problems (); interrupting ([], 31);" \
    "lbfgs_minimize (@interrupting, p(1).x0, 'Display', 'off'); disp ('NOT INTERRUPTED');" \
    "[x, f, flag, out] = lbfgs_minimize ('interrupted');" \
    "[x30, f30] = lbfgs_minimize (p(1).fun, p(1).x0, 'MaxFunEvals', 30, 'Display', 'off');" \
    "printf ('KEPT %d %d %d %d %s\n', isequal (x, x30), isequal (f, f30), isempty (flag), out.funcCount, out.error.identifier);" \
    "lbfgs_minimize (p(1).fun, p(1).x0, 'Display', 'off');" \
    "try, lbfgs_minimize ('interrupted'); disp ('STILL KEPT'); catch e, printf ('FORGOTTEN %s\n', e.identifier); end" \
    "interrupting ([], 31); lbfgs_minimize (@interrupting, p(1).x0, 'Display', 'off', 'GradObj', 'off'); disp ('NOT INTERRUPTED');" \
    "[x, f, flag, out] = lbfgs_minimize ('interrupted'); printf ('DIFFERENCES KEPT %d\n', out.funcCount);" \
    "interrupting ([], 1); lbfgs_minimize (@interrupting, p(1).x0, 'Display', 'off'); disp ('NOT INTERRUPTED');" \
    "try, [x, f] = lbfgs_minimize ('interrupted'); printf ('FIRST CALL KEPT f = %g\n', f); catch e, printf ('FIRST CALL %s\n', e.identifier); end" \
    "exit (0)" |
    timeout 300 "$octave" --no-gui --norc --no-history --no-window-system --interactive 2>&1)
echo "$log"
failed=0
grep -q 'NOT INTERRUPTED' <<<"$log" && { echo "FAILED: the SIGINT did not stop the run"; failed=1; }
grep -q 'KEPT 1 1 1 31 lbfgs_minimize:interrupted$' <<<"$log" ||
    { echo "FAILED: the interrupted run was not kept at its last accepted point"; failed=1; }
grep -q 'FORGOTTEN lbfgs_minimize:noInterruptedRun$' <<<"$log" ||
    { echo "FAILED: a run that ended well did not forget the interrupted one"; failed=1; }
grep -q 'DIFFERENCES KEPT 31$' <<<"$log" ||
    { echo "FAILED: an interrupted run with differences did not count its calls of fun"; failed=1; }
grep -q 'FIRST CALL lbfgs_minimize:noInterruptedRun$' <<<"$log" ||
    { echo "FAILED: a run interrupted in the first call of fun kept a point it never evaluated"; failed=1; }
exit $failed
