#!/usr/bin/env python3
"""SciPy's L-BFGS-B on bench/false_claim_problems.m's problems, at its
defaults and at ftol = gtol = 1e-6, 1e-8, 1e-10: evaluations, f and status
per run, as JSON lines for bench/false_claims.m.

Usage: false_claims_lbfgsb.py FOLDER   (written by bench/export_problems.m)

The functions are compare_lbfgsb.py's ports and the few below, each checked
against Octave's f and g at two points first."""
import json
import os
import sys

import numpy as np
from scipy.optimize import minimize

from compare_lbfgsb import KINDS, load


def quartic(x, d):
    r = x - np.arange(1, x.size + 1)
    return np.sum(r ** 4), 4 * r ** 3


def scaled_rosenbrock(x, d):
    f, g = KINDS["rosenbrock"](x, d)
    return d["scale"] * f, d["scale"] * g


def logcosh(x, d):
    r = x - np.arange(1, x.size + 1) / x.size
    a = np.abs(r)
    return np.sum(a + np.log1p(np.exp(-2 * a)) - np.log(2)), np.tanh(r)


KINDS = dict(KINDS, quartic=quartic, scaled_rosenbrock=scaled_rosenbrock, logcosh=logcosh)


def main():
    folder = sys.argv[1]
    with open(os.path.join(folder, "problems.json")) as fh:
        problems = json.load(fh)
    settings = [("defaults", {})] + [("%g" % t, {"ftol": t, "gtol": t}) for t in (1e-6, 1e-8, 1e-10)]
    for p in problems:
        data = {k: (load(folder, v["file"], v["shape"]) if isinstance(v, dict) else v)
                for k, v in p["data"].items()}
        fun = KINDS[p["kind"]]
        x0 = load(folder, p["x0"])
        for c in p["checks"]:
            f, g = fun(load(folder, c["x"]), data)
            g_oct = load(folder, c["g"])
            if abs(f - c["f"]) > 1e-12 * max(1.0, abs(c["f"])) or \
                    np.max(np.abs(g - g_oct)) > 1e-10 * max(1.0, np.max(np.abs(g_oct))):
                sys.exit(f"false_claims_lbfgsb: the port of {p['kind']} disagrees with "
                         f"Octave's ({p['name']}): f {f!r} against {c['f']!r}")
        for label, options in settings:
            r = minimize(fun, x0, args=(data,), jac=True, method="L-BFGS-B", options=options)
            print(json.dumps({"problem": p["name"], "setting": label, "evals": int(r.nfev),
                              "f": float(r.fun), "flag": int(r.status)}))


if __name__ == "__main__":
    main()
