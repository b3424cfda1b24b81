#!/usr/bin/env python3
"""Peak resident memory of a whole run on extended Rosenbrock from
(-1.2, 1, ...) at n = 10^6: lbfgs_minimize in Octave at its defaults
(m = 10) and SciPy's L-BFGS-B (m = 10, gtol 1e-10, ftol 0), each in a
process of its own, beside the same interpreter doing only f and g at x0
once, which is its floor. Writes a Markdown table.

Usage: peak_memory.py <octave-run> <octave path> <table.md>
(run from bench/, with one BLAS thread)"""
import os
import subprocess
import sys

N = 1000000

OCTAVE_SETUP = ("p = mgh_problems (); rosen = p(1).fun; "
                "x0 = repmat ([-1.2; 1], %d, 1); " % (N // 2))
OCTAVE_RUN = OCTAVE_SETUP + "[x, f] = lbfgs_minimize (rosen, x0, 'Display', 'off');"
OCTAVE_FLOOR = OCTAVE_SETUP + "[f, g] = rosen (x0);"

PYTHON_SETUP = ("import numpy as np\n"
                "from scipy.optimize import minimize\n"
                "from compare_lbfgsb import rosenbrock\n"
                "x0 = np.tile([-1.2, 1.0], %d)\n" % (N // 2))
PYTHON_RUN = PYTHON_SETUP + (
    "r = minimize(lambda x: rosenbrock(x, None), x0, jac=True, method='L-BFGS-B',\n"
    "             options={'maxcor': 10, 'gtol': 1e-10, 'ftol': 0})\n")
PYTHON_FLOOR = PYTHON_SETUP + "f, g = rosenbrock(x0, None)\n"


def peak_kb(argv):
    """The child's peak RSS in KiB, from wait4; it must succeed."""
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        raise SystemExit("peak_memory: %s failed (%d)" % (argv[0], child.returncode))
    return usage.ru_maxrss


def main():
    octave_run, path, table = sys.argv[1:4]
    octave = lambda code: [octave_run, "addpath (%s); %s" % (path, code)]  # noqa: E731
    python = lambda code: [sys.executable, "-c", code]  # noqa: E731
    rows = []
    for label, run, floor in (("lbfgs_minimize (Octave)", octave(OCTAVE_RUN),
                               octave(OCTAVE_FLOOR)),
                              ("L-BFGS-B (SciPy)", python(PYTHON_RUN), python(PYTHON_FLOOR))):
        # The smaller of two runs of each: the peak does not vary much, and
        # a busy machine only adds to it.
        peak = min(peak_kb(run) for _ in range(2))
        base = min(peak_kb(floor) for _ in range(2))
        rows.append((label, peak / 1024, base / 1024))
    ours, theirs = rows
    with open(table, "w") as out:
        out.write("## Peak memory of a whole run at n = 10^6: lbfgs_minimize and L-BFGS-B\n\n")
        out.write("Extended Rosenbrock from (-1.2, 1, ...), m = 10, one BLAS thread; each run "
                  "in a process of its own (peak RSS from wait4, the smaller of two runs). "
                  "Floor: the same interpreter with x0 that calls f and g once.\n\n")
        out.write("| solver | peak RSS, MB | floor, MB | beyond the floor, MB |\n")
        out.write("|---|---:|---:|---:|\n")
        for label, peak, base in rows:
            out.write("| %s | %.0f | %.0f | %.0f |\n" % (label, peak, base, peak - base))
        out.write("\nPeak RSS, ours / L-BFGS-B's: %.2f; beyond each floor: %.2f.\n"
                  % (ours[1] / theirs[1], (ours[1] - ours[2]) / (theirs[1] - theirs[2])))


if __name__ == "__main__":
    main()
