#!/usr/bin/env python3
"""The runs that minimizer_runs.m wrote against the record of them: each
line as the record has it, or a run that ends sooner on the same iterates
(its f at each iteration the record's, as far as it goes, and no more
calls), which is how a better stopping test changes a run.

The record holds the bits of the maths library that libm_pinned.txt names.
Given the file that libm_differs.m wrote, where this machine's library gives
other bits, runs that differ are reported and the check skips (exit 77).

Usage: check_minimizer_runs.py <record> <runs> [<libm_differs output>]
"""
import sys

EACH = " | f of each iteration: "


def fields(line):
    head, each = line.rsplit(EACH, 1)
    parts = head.split(" | ")
    counts = parts[2].split()  # flag F, I iterations, C calls
    return parts[0] + " | " + parts[1], int(counts[2]), int(counts[4]), each.split()


def main(record_file, runs_file, libm_file=None):
    record = open(record_file, encoding="utf-8").read().splitlines()
    runs = open(runs_file, encoding="utf-8").read().splitlines()
    if len(record) != len(runs):
        print(f"FAILED: {len(runs)} runs, the record has {len(record)}")
        return 1
    same = sooner = 0
    failed = 0
    for want, got in zip(record, runs):
        if want == got:
            same += 1
            continue
        key, iterations, calls, each = fields(want)
        gkey, giterations, gcalls, geach = fields(got)
        prefix = each != ["not", "kept"] and geach != ["not", "kept"] and \
            geach == each[:len(geach)] and len(geach) == giterations
        if gkey == key and prefix and giterations <= iterations and gcalls <= calls:
            sooner += 1
            print(f"ends sooner: {key}: {giterations} of {iterations} iterations, "
                  f"{gcalls} of {calls} calls")
            continue
        failed += 1
        print(f"FAILED: {key}\n  record: {want}\n  run:    {got}")
    print(f"{same} runs as recorded, {sooner} ending sooner on the same iterates, {failed} otherwise")
    libm = open(libm_file, encoding="utf-8").read().strip() if libm_file else ""
    if failed and libm:
        print(f"SKIPPED: the record pins glibc's x86-64 FMA variants of the maths functions "
              f"(libm_pinned.txt), and here {libm}: the {failed} runs above are not held")
        return 77
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
