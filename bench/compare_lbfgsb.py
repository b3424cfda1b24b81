#!/usr/bin/env python3
"""SciPy's L-BFGS-B on the benchmark's problems, at its defaults and at
gtol = 1e-10: evaluations, f - f*, flag and time per problem, as JSON lines
for bench/compare_fminunc.m to put in its table.

Usage: compare_lbfgsb.py FOLDER   (written by bench/export_problems.m)

The problems are defined in tests/support/ and exported by Octave; the functions
here are ports, checked against Octave's f and g at two points first."""
import json
import os
import sys
import time

import numpy as np
from scipy.optimize import minimize


def rosenbrock(x, d):
    x1, x2 = x[0::2], x[1::2]
    t = x2 - x1 ** 2
    g = np.empty_like(x)
    g[0::2] = -400 * t * x1 - 2 * (1 - x1)
    g[1::2] = 200 * t
    return np.sum(100 * t ** 2 + (1 - x1) ** 2), g


def powell(x, d):
    a, b, c, e = x[0::4], x[1::4], x[2::4], x[3::4]
    r1, r2 = a + 10 * b, np.sqrt(5) * (c - e)
    r3, r4 = (b - 2 * c) ** 2, np.sqrt(10) * (a - e) ** 2
    g = np.empty_like(x)
    g[0::4] = 2 * r1 + 40 * (a - e) ** 3
    g[1::4] = 20 * r1 + 4 * (b - 2 * c) ** 3
    g[2::4] = 10 * (c - e) - 8 * (b - 2 * c) ** 3
    g[3::4] = -10 * (c - e) - 40 * (a - e) ** 3
    return np.sum(r1 ** 2 + r2 ** 2 + r3 ** 2 + r4 ** 2), g


def beale(x, d):
    y = np.array([1.5, 2.25, 2.625])
    k = np.arange(1, 4)
    r = y - x[0] * (1 - x[1] ** k)
    g = np.array([-2 * np.sum(r * (1 - x[1] ** k)),
                  2 * np.sum(r * x[0] * k * x[1] ** (k - 1))])
    return np.sum(r ** 2), g


def wood(x, d):
    f = (100 * (x[1] - x[0] ** 2) ** 2 + (1 - x[0]) ** 2 + 90 * (x[3] - x[2] ** 2) ** 2
         + (1 - x[2]) ** 2 + 10 * (x[1] + x[3] - 2) ** 2 + 0.1 * (x[1] - x[3]) ** 2)
    g = np.array([
        -400 * x[0] * (x[1] - x[0] ** 2) - 2 * (1 - x[0]),
        200 * (x[1] - x[0] ** 2) + 20 * (x[1] + x[3] - 2) + 0.2 * (x[1] - x[3]),
        -360 * x[2] * (x[3] - x[2] ** 2) - 2 * (1 - x[2]),
        180 * (x[3] - x[2] ** 2) + 20 * (x[1] + x[3] - 2) - 0.2 * (x[1] - x[3])])
    return f, g


def trigonometric(x, d):
    n = x.size
    i = np.arange(1, n + 1)
    r = n - np.sum(np.cos(x)) + i * (1 - np.cos(x)) - np.sin(x)
    g = 2 * (np.sin(x) * np.sum(r) + (i * np.sin(x) - np.cos(x)) * r)
    return np.sum(r ** 2), g


def quadratic(x, d):
    w = np.logspace(0, 4, x.size)
    return 0.5 * np.sum(w * x ** 2), w * x


def helical(x, d):
    theta = np.arctan2(x[1], x[0]) / (2 * np.pi)
    r = np.hypot(x[0], x[1])
    f1, f2 = 10 * (x[2] - 10 * theta), 10 * (r - 1)
    dtheta = np.array([-x[1], x[0]]) / (2 * np.pi * r ** 2)
    g = np.array([2 * f1 * (-100 * dtheta[0]) + 2 * f2 * 10 * x[0] / r,
                  2 * f1 * (-100 * dtheta[1]) + 2 * f2 * 10 * x[1] / r,
                  20 * f1 + 2 * x[2]])
    return f1 ** 2 + f2 ** 2 + x[2] ** 2, g


def brown(x, d):
    r = np.array([x[0] - 1e6, x[1] - 2e-6, x[0] * x[1] - 2])
    return np.sum(r ** 2), 2 * np.array([r[0] + r[2] * x[1], r[1] + r[2] * x[0]])


def logistic(w, d):
    X, labels, lam = d["X"], d["labels"], float(d["lambda"])
    z = labels * (X @ w)
    f = np.mean(np.log1p(np.exp(-np.abs(z))) + np.maximum(-z, 0)) + lam / 2 * (w @ w)
    g = -(X.T @ (labels / (1 + np.exp(z)))) / z.size + lam * w
    return f, g


def least_squares(x, d):
    r = d["A"] @ x - d["b"]
    return 0.5 * (r @ r), d["A"].T @ r


KINDS = {f.__name__: f for f in (rosenbrock, powell, beale, wood, trigonometric, quadratic,
                                 helical, brown, logistic, least_squares)}


def load(folder, name, shape=None):
    a = np.fromfile(os.path.join(folder, name), dtype="<f8")
    if shape is not None:
        a = a.reshape([int(s) for s in shape], order="F")
        if a.ndim == 2 and 1 in a.shape:
            a = a.ravel()
    return a


def check_port(folder, p, fun, data):
    """Stops unless the port gives Octave's f and g at the exported points."""
    for c in p["checks"]:
        x = load(folder, c["x"])
        f, g = fun(x, data)
        g_oct = load(folder, c["g"])
        scale = max(1.0, abs(c["f"]))
        # Octave sums f in row order, NumPy pairwise: they part by up to
        # about as many rounding errors as f has terms.
        terms = max([x.size] + [np.shape(v)[0] for v in data.values() if np.ndim(v) > 0])
        if abs(f - c["f"]) > max(1e-12, 4 * terms * np.finfo(float).eps) * scale or \
                np.max(np.abs(g - g_oct)) > 1e-10 * max(1.0, np.max(np.abs(g_oct))):
            sys.exit(f"compare_lbfgsb: the port of {p['kind']} disagrees with Octave's "
                     f"({p['name']}): f {f!r} against {c['f']!r}")


def main():
    folder = sys.argv[1]
    with open(os.path.join(folder, "problems.json")) as fh:
        problems = json.load(fh)
    runs = [("L-BFGS-B", {}), ("L-BFGS-B, gtol 1e-10", {"gtol": 1e-10})]
    for p in problems:
        data = {k: (load(folder, v["file"], v["shape"]) if isinstance(v, dict) else v)
                for k, v in p["data"].items()}
        fun = KINDS[p["kind"]]
        x0 = load(folder, p["x0"])
        check_port(folder, p, fun, data)
        for label, options in runs:
            best = float("inf")
            for _ in range(3):
                started = time.perf_counter()
                r = minimize(fun, x0, args=(data,), jac=True, method="L-BFGS-B",
                             options=options)
                best = min(best, time.perf_counter() - started)
                if best > 1:
                    break       # a slow run is timed once
            print(json.dumps({"problem": p["name"], "solver": label, "iterations": int(r.nit),
                              "evals": int(r.nfev), "f": float(r.fun), "fstar": p["fstar"],
                              "flag": int(r.status), "seconds": best}))


if __name__ == "__main__":
    main()
