#!/usr/bin/env python3
"""lbfgs_minimize against SciPy's L-BFGS-B (m = 10, gtol 1e-10, ftol 0), to the
answer (f - f* <= 1e-8 max(1, |f*|)) and in total, on extended Rosenbrock at
n = 10^2 to 10^6 and two logistic regressions. The runs alternate, one of
ours then one of theirs (the order swapped every round), with an Octave
process (bench/answer_server.m) that stays up; the table gives the ratios of
the medians and the share of each run's time spent outside f and g.

Usage: time_to_answer.py OCTAVE_RUN ADDPATH FOLDER ROUNDS TABLE
  OCTAVE_RUN  scripts/octave-run
  ADDPATH     the Octave folders, as the arguments of addpath
  FOLDER      where the problems go
  ROUNDS      runs of each solver per problem (one, for a pair over two minutes)
  TABLE       the Markdown file for the table, headed by commit, date and CPU

Run it with one BLAS thread (the Makefile sets OPENBLAS_NUM_THREADS=1)."""
import datetime
import json
import os
import statistics
import subprocess
import sys
import time

import numpy as np
from scipy.optimize import minimize

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_lbfgsb import KINDS, check_port, load  # noqa: E402

# ftol = 0: SciPy's default (2.2e-9, relative to f) stops the logistic
# regressions before f - f* <= 1e-8; gtol alone then ends the run.
OPTIONS = {"maxcor": 10, "gtol": 1e-10, "ftol": 0}


def theirs(p, fun, data, x0):
    target = p["fstar"] + 1e-8 * max(1.0, abs(p["fstar"]))
    clock = {"inside": 0.0, "answer": float("nan")}

    def timed(x):
        started = time.perf_counter()
        f, g = fun(x, data)
        done = time.perf_counter()
        clock["inside"] += done - started
        if clock["answer"] != clock["answer"] and f <= target:
            clock["answer"] = done - start
        return f, g

    start = time.perf_counter()
    r = minimize(timed, x0, jac=True, method="L-BFGS-B", options=OPTIONS)
    total = time.perf_counter() - start
    return {"iterations": int(r.nit), "evals": int(r.nfev), "f": float(r.fun),
            "flag": int(r.status), "seconds": total, "to_answer": clock["answer"],
            "inside": clock["inside"]}


def ask(folder, text):
    """Hands a request to bench/answer_server.m; its reply, if it gives one."""
    request = os.path.join(folder, "request")
    with open(request + ".tmp", "w") as fh:
        fh.write(text)
    os.replace(request + ".tmp", request)


def ours(server, folder, k):
    ask(folder, f"run {k + 1}\n")
    reply = os.path.join(folder, "reply")
    while not os.path.exists(reply):
        if server.poll() is not None:
            sys.exit("time_to_answer: the Octave side ended")
        time.sleep(0.005)
    with open(reply) as fh:
        r = json.load(fh)
    os.remove(reply)
    return r


def header():
    here = os.path.dirname(os.path.abspath(__file__))
    commit = subprocess.run(["git", "-C", here, "describe", "--always", "--dirty"],
                            capture_output=True, text=True).stdout.strip() or "unknown"
    cpu = "unknown"
    with open("/proc/cpuinfo") as fh:
        for line in fh:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    date = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    return commit, date, cpu


def median(values):
    values = [v for v in values if v == v]
    return statistics.median(values) if values else float("nan")


def ratio(a, b):
    return a / b if a == a and b == b and b > 0 else float("nan")


def main():
    octave_run, addpath, folder, rounds, table = sys.argv[1:6]
    rounds = int(rounds)
    os.makedirs(folder, exist_ok=True)
    for stale in ("request", "reply"):
        if os.path.exists(os.path.join(folder, stale)):
            os.remove(os.path.join(folder, stale))
    server = subprocess.Popen(
        [octave_run, f"addpath({addpath}); answer_server('{folder}')"],
        stdout=subprocess.PIPE, text=True)
    while not (line := server.stdout.readline()).startswith("ready"):
        if not line:
            sys.exit("time_to_answer: the Octave side did not start")
    try:
        rows = compare(server, folder, rounds)
    finally:
        if server.poll() is None:
            ask(folder, "quit\n")
            try:
                server.wait(timeout=60)
            except subprocess.TimeoutExpired:
                server.kill()
    write_table(rows, rounds, table)


def compare(server, folder, rounds):
    with open(os.path.join(folder, "problems.json")) as fh:
        problems = json.load(fh)
    rows = []
    for k, p in enumerate(problems):
        data = {key: (load(folder, v["file"], v["shape"]) if isinstance(v, dict) else v)
                for key, v in p["data"].items()}
        fun = KINDS[p["kind"]]
        x0 = load(folder, p["x0"])
        check_port(folder, p, fun, data)
        runs = {"ours": [], "theirs": []}
        for r in range(rounds):
            order = ("ours", "theirs") if r % 2 == 0 else ("theirs", "ours")
            for who in order:
                runs[who].append(ours(server, folder, k) if who == "ours" else theirs(p, fun, data, x0))
            if runs["ours"][-1]["seconds"] + runs["theirs"][-1]["seconds"] > 120:
                break       # a long pair is timed once
        rows.append((p, runs))
        print(f"time_to_answer: {p['name']} done", file=sys.stderr)
    return rows


def write_table(rows, rounds, table):
    commit, date, cpu = header()
    out = ["## lbfgs_minimize against L-BFGS-B: time to the answer",
           "",
           f"Commit {commit}, {date}, {cpu}; one BLAS thread; medians of "
           f"interleaved runs (up to {rounds} of each). L-BFGS-B: SciPy, m = 10, gtol 1e-10, ftol 0; "
           f"lbfgs_minimize at its defaults (m = 10). The answer: f - f* <= 1e-8 max(1, |f*|).",
           "",
           "| problem | ours: iters, calls, flag, f - f* | L-BFGS-B: iters, calls, flag, f - f* "
           "| runs "
           "| to the answer, ours / L-BFGS-B | in total, ours / L-BFGS-B "
           "| ours: s to answer, total | L-BFGS-B: s to answer, total "
           "| outside f and g: ours, L-BFGS-B |",
           "|---|---|---|---:|---:|---:|---:|---:|---:|"]
    for p, runs in rows:
        o, t = runs["ours"], runs["theirs"]
        med = {w: {key: median([r[key] for r in runs[w]]) for key in
                   ("seconds", "to_answer", "inside")} for w in runs}
        share = {w: 1 - med[w]["inside"] / med[w]["seconds"] for w in runs}
        out.append(
            f"| {p['name']} | {o[0]['iterations']}, {o[0]['evals']}, {o[0]['flag']}, "
            f"{o[0]['f'] - p['fstar']:.1e} "
            f"| {t[0]['iterations']}, {t[0]['evals']}, {t[0]['flag']}, {t[0]['f'] - p['fstar']:.1e} "
            f"| {len(o)} "
            f"| {ratio(med['ours']['to_answer'], med['theirs']['to_answer']):.2f} "
            f"| {ratio(med['ours']['seconds'], med['theirs']['seconds']):.2f} "
            f"| {med['ours']['to_answer']:.3g}, {med['ours']['seconds']:.3g} "
            f"| {med['theirs']['to_answer']:.3g}, {med['theirs']['seconds']:.3g} "
            f"| {100 * share['ours']:.0f}%, {100 * share['theirs']:.0f}% |")
    out.append("")
    out.append("A ratio of nan: a solver did not reach the answer.")
    text = "\n".join(out) + "\n"
    with open(table, "w") as fh:
        fh.write(text)
    print(text)


if __name__ == "__main__":
    main()
