#!/usr/bin/env python3
"""SciPy's L-BFGS-B on Rosenbrock at n = 2 from (-1.2, 1) (m = 10, gtol
1e-10, ftol 0): the median time of a call with maxiter 0, the fixed cost,
and of the whole run, as one JSON line for bench/fixed_cost.m.

Usage: fixed_cost_lbfgsb.py   (run with one BLAS thread)"""
import json
import statistics
import time

import numpy as np
from scipy.optimize import minimize

from compare_lbfgsb import rosenbrock

OPTIONS = {"maxcor": 10, "gtol": 1e-10, "ftol": 0}


def median_time(run):
    """The median of repeated runs: at least 3, for at least 0.5 s."""
    times = []
    started = time.perf_counter()
    while len(times) < 3 or (time.perf_counter() - started < 0.5 and len(times) < 2000):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    x0 = np.array([-1.2, 1.0])
    fun = lambda x: rosenbrock(x, None)  # noqa: E731
    fixed = median_time(lambda: minimize(fun, x0, jac=True, method="L-BFGS-B",
                                         options=dict(OPTIONS, maxiter=0)))
    whole = median_time(lambda: minimize(fun, x0, jac=True, method="L-BFGS-B", options=OPTIONS))
    print(json.dumps({"fixed": fixed, "whole": whole}))


if __name__ == "__main__":
    main()
