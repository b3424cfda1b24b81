#!/usr/bin/env python3
"""Runs one library's two side-by-side programs and checks their answers:
the fit recovers a = 5, k = 0.7, c = 1 (to the data's wobble), Rosenbrock
ends near f = 0 at x = 1. The programs' own exit codes are what their
libraries report, which docs/consumers.md shows; the answer is checked here.

Usage: run_side_by_side.py <build dir> <library> <n for Rosenbrock>
Exits 77 (skipped) when the library's programs were not built, as when
CMake did not find it."""
import os
import re
import subprocess
import sys


def run(program, *args):
    done = subprocess.run([program, *args], capture_output=True, text=True, timeout=600)
    sys.stdout.write(done.stdout)
    sys.stdout.write(done.stderr)
    print(f"({os.path.basename(program)} exited {done.returncode})")
    found = re.search(r"^result: (.*)$", done.stdout, re.M)
    if not found:
        raise SystemExit(f"FAILED: {os.path.basename(program)} printed no result line")
    return dict((k, float(v)) for k, v in re.findall(r"([\w\[\]]+) = (\S+?),?(?=\s|$)", found.group(1)))


def main(build, library, n):
    fit = os.path.join(build, f"fit_{library}")
    rosenbrock = os.path.join(build, f"rosenbrock_{library}")
    if not (os.path.exists(fit) and os.path.exists(rosenbrock)):
        if library == "quasidir":
            raise SystemExit("FAILED: quasidir's programs are always built, and are missing")
        print(f"skipped: {library} was not found when the side-by-side programs were configured")
        return 77
    problems = []
    got = run(fit)
    for name, want in (("a", 5.0), ("k", 0.7), ("c", 1.0)):
        if not abs(got.get(name, float("nan")) - want) <= 1e-3:
            problems.append(f"fit: {name} = {got.get(name)}, not within 1e-3 of {want}")
    got = run(rosenbrock, n)
    if not got.get("f", float("nan")) <= 1e-10:
        problems.append(f"Rosenbrock at n = {n}: f = {got.get('f')}, not near 0")
    if not abs(got.get("x[0]", float("nan")) - 1) <= 1e-4:
        problems.append(f"Rosenbrock at n = {n}: x[0] = {got.get('x[0]')}, not near 1")
    for p in problems:
        print("FAILED:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    sys.exit(main(*sys.argv[1:]))
