#!/usr/bin/env python3
"""Times the side-by-side Rosenbrock programs of every library that was
built, round-robin, and prints each one's report, its median wall time and
that time over quasidir's, with the machine and its load (uptime) before
and after: the measurement that docs/consumers.md records.

Usage: measure.py <build dir> [n, default 1000000] [repeats, default 5]"""
import os
import statistics
import subprocess
import sys
import time

LIBRARIES = ("quasidir", "lbfgs", "nlopt", "ceres")


def main(build, n="1000000", repeats="5"):
    programs = [(lib, os.path.join(build, f"rosenbrock_{lib}")) for lib in LIBRARIES]
    programs = [(lib, path) for lib, path in programs if os.path.exists(path)]
    model = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
                  if line.startswith("model name")), "unknown CPU")
    print(f"machine: {model}, {os.cpu_count()} logical cores")
    print("before:", subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip())
    times = {lib: [] for lib, _ in programs}
    memory = {}
    reports = {}
    for _ in range(int(repeats)):
        for lib, path in programs:
            start = time.perf_counter()
            child = subprocess.Popen([path, n], stdout=subprocess.PIPE, text=True)
            out = child.stdout.read()
            # wait4 gives this child's own peak memory, in KiB on Linux.
            _, status, usage = os.wait4(child.pid, 0)
            times[lib].append(time.perf_counter() - start)
            memory[lib] = usage.ru_maxrss
            child.returncode = os.waitstatus_to_exitcode(status)
            reports[lib] = (child.returncode, out.strip())
    print("after:", subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip())
    ours = statistics.median(times["quasidir"])
    for lib, _ in programs:
        code, text = reports[lib]
        median = statistics.median(times[lib])
        print(f"\n{lib}: exit code {code}, median {median:.2f} s of {repeats}, "
              f"{median / ours:.2f} x quasidir's; peak memory {memory[lib] / 1024:.0f} MiB, "
              f"{memory[lib] / memory['quasidir']:.2f} x quasidir's")
        print(text)


if __name__ == "__main__":
    if not 2 <= len(sys.argv) <= 4:
        raise SystemExit(__doc__)
    main(*sys.argv[1:])
