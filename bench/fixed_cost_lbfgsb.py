#!/usr/bin/env python3
"""SciPy's L-BFGS-B on Rosenbrock at n = 2 from (-1.2, 1) (m = 10, gtol
1e-10, ftol 0): the median time of a call with maxiter 0, the fixed cost,
and of the whole run; then on three small problems (that Rosenbrock, a
quartic at n = 10 and a logistic fit with 10 features, as fixed_cost.m
defines them), the whole run and the time to the answer: the run cut off
at the first iteration whose f is within 1e-8 max(1, |f*|) of f*, f* the
lowest f of a run at gtol 0, and the time of one call of f alone. One JSON line for bench/fixed_cost.m.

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


def quartic(x):
    """sum((x - c)^4 + (x - c)^2), c = (1:10) / 10: f* = 0 at c."""
    d = x - np.arange(1, 11) / 10
    return np.sum(d**4 + d**2), 4 * d**3 + 2 * d


# A logistic fit: 200 samples of 10 features, a fixed pattern, ridge 0.01.
SAMPLES = np.sin(np.outer(np.arange(1, 201), np.arange(1, 11)) * 0.37)
LABELS = np.sign(np.sin(np.arange(1, 201) * 1.3) + 0.1)


def logistic(w):
    z = LABELS * (SAMPLES @ w)
    return (np.sum(np.log1p(np.exp(-z))) + 0.005 * (w @ w),
            -SAMPLES.T @ (LABELS / (1 + np.exp(z))) + 0.01 * w)


def small(fun, x0):
    """The whole run's time and calls, f*, and the iterations and time to the answer."""
    values = [fun(x0)[0]]
    minimize(fun, x0, jac=True, method="L-BFGS-B", callback=lambda xk: values.append(fun(xk)[0]),
             options=dict(OPTIONS, gtol=0, maxiter=1000))
    fstar = min(values)
    values = [fun(x0)[0]]
    r = minimize(fun, x0, jac=True, method="L-BFGS-B", options=OPTIONS,
                 callback=lambda xk: values.append(fun(xk)[0]))
    iters = next((i for i, f in enumerate(values) if f - fstar <= 1e-8 * max(1.0, abs(fstar))),
                 None)
    whole = median_time(lambda: minimize(fun, x0, jac=True, method="L-BFGS-B", options=OPTIONS))
    answer = None
    if iters is not None:
        answer = median_time(lambda: minimize(fun, x0, jac=True, method="L-BFGS-B",
                                              options=dict(OPTIONS, maxiter=iters)))
    calls = 1000
    start = time.perf_counter()
    for _ in range(calls):
        fun(x0)
    return {"whole": whole, "calls": int(r.nfev), "fstar": fstar, "iterations": iters,
            "answer": answer, "f_per_call": (time.perf_counter() - start) / calls}


def main():
    x0 = np.array([-1.2, 1.0])
    fun = lambda x: rosenbrock(x, None)  # noqa: E731
    fixed = median_time(lambda: minimize(fun, x0, jac=True, method="L-BFGS-B",
                                         options=dict(OPTIONS, maxiter=0)))
    whole = median_time(lambda: minimize(fun, x0, jac=True, method="L-BFGS-B", options=OPTIONS))
    problems = [(fun, x0), (quartic, np.zeros(10)), (logistic, np.zeros(10))]
    print(json.dumps({"fixed": fixed, "whole": whole,
                      "small": [small(f, z) for f, z in problems]}))


if __name__ == "__main__":
    main()
