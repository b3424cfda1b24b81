#!/usr/bin/env python3
"""SciPy's L-BFGS-B on extended Rosenbrock (m = 10, gtol 1e-10, ftol 0) from
(-1.2, 1, ...): the run's time, its calls of f and the time of one call of f
alone, at each n given, one JSON line each, for bench/own_time.m, which
writes the table of the solvers' own time per call of f.

Usage: own_time_lbfgsb.py N...   (run with one BLAS thread)"""
import json
import statistics
import sys
import time

import numpy as np
from scipy.optimize import minimize

from compare_lbfgsb import rosenbrock

OPTIONS = {"maxcor": 10, "gtol": 1e-10, "ftol": 0}


def per_call(fun, x):
    """The fastest of three timings of a loop of calls of fun(x), per call."""
    calls = 1
    while True:
        start = time.perf_counter()
        for _ in range(calls):
            fun(x)
        if time.perf_counter() - start >= 0.1:
            break
        calls *= 2
    best = float("inf")
    for _ in range(3):
        start = time.perf_counter()
        for _ in range(calls):
            fun(x)
        best = min(best, (time.perf_counter() - start) / calls)
    return best


def main():
    for n in (int(a) for a in sys.argv[1:]):
        x0 = np.tile([-1.2, 1.0], n // 2)
        fun = lambda x: rosenbrock(x, None)  # noqa: E731
        runs = []
        started = time.perf_counter()
        while len(runs) < 3 or (time.perf_counter() - started < 0.5 and len(runs) < 200):
            start = time.perf_counter()
            r = minimize(fun, x0, jac=True, method="L-BFGS-B", options=OPTIONS)
            runs.append(time.perf_counter() - start)
        print(json.dumps({"n": n, "calls": int(r.nfev), "iterations": int(r.nit),
                          "seconds": statistics.median(runs), "f_per_call": per_call(fun, x0)}))


if __name__ == "__main__":
    main()
