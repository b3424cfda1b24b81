#!/usr/bin/env python3
"""Lines of code of the side-by-side programs: the lines of each file that
hold something besides blanks and comments (// and /* */; string and
character literals are skipped over, so a // inside one is code).

Usage: count_lines.py <side_by_side dir>          print the table
       count_lines.py --check <doc> <side_by_side dir>
           check that the doc holds the table as printed, after the line
           MARK (exit 1 and say where it differs when not)"""
import os
import sys

PROGRAMS = (("the curve fit", "fit"), ("Rosenbrock", "rosenbrock"))
LIBRARIES = (("quasidir", "quasidir"), ("libLBFGS", "lbfgs"), ("NLopt", "nlopt"), ("Ceres", "ceres"))
MARK = "<!-- lines of code, as tests/consumer/count_lines.py prints them -->"


def code_lines(text):
    count = 0
    in_comment = False
    for line in text.splitlines():
        code = False
        i = 0
        while i < len(line):
            if in_comment:
                end = line.find("*/", i)
                if end < 0:
                    break
                in_comment = False
                i = end + 2
            elif line.startswith("//", i):
                break
            elif line.startswith("/*", i):
                in_comment = True
                i += 2
            elif line[i] in "\"'":
                quote = line[i]
                i += 1
                while i < len(line) and line[i] != quote:
                    i += 2 if line[i] == "\\" else 1
                i += 1
                code = True
            else:
                code = code or not line[i].isspace()
                i += 1
        count += code
    return count


def table(folder):
    rows = ["| program | " + " | ".join(name for name, _ in LIBRARIES) + " |",
            "|---|" + "---:|" * len(LIBRARIES)]
    for title, program in PROGRAMS:
        counts = []
        for _, library in LIBRARIES:
            with open(os.path.join(folder, f"{program}_{library}.cpp"), encoding="utf-8") as f:
                counts.append(str(code_lines(f.read())))
        rows.append(f"| {title} | " + " | ".join(counts) + " |")
    return rows


def check(doc, folder):
    lines = open(doc, encoding="utf-8").read().splitlines()
    if MARK not in lines:
        print(f"FAILED: {doc} has no line {MARK}")
        return 1
    start = lines.index(MARK) + 1
    want = table(folder)
    got = lines[start:start + len(want)]
    if got != want:
        print(f"FAILED: {doc} after its mark has")
        print("\n".join(got))
        print("where count_lines.py gives")
        print("\n".join(want))
        return 1
    print(f"{doc} gives the lines of code as counted")
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 2:
        print("\n".join(table(sys.argv[1])))
    elif len(sys.argv) == 4 and sys.argv[1] == "--check":
        sys.exit(check(sys.argv[2], sys.argv[3]))
    else:
        raise SystemExit(__doc__)
