#!/usr/bin/env python3
"""check_mcode.py's exit status, which CTest judges: 1 when any file given
has a problem or any probe a wrong verdict, 0 when all are clean.

Usage: check_mcode_status.py <check_mcode.py>
Writes its files in a folder under the current one and removes it.
"""
import os
import subprocess
import sys
import tempfile

CLEAN = "b = a';                         % MATLAB: transpose\n"
OCTAVE = "b = a != 1;                     % Octave-only: !=\n"
MISMARKED = "b = a != 1;                     % MATLAB: wrongly marked\n"

# (arguments, with file contents in place of paths; the status expected)
CASES = [
    ([CLEAN], 0),
    ([OCTAVE], 1),
    ([OCTAVE, CLEAN], 1),
    ([CLEAN, OCTAVE], 1),
    (["--probe", CLEAN + OCTAVE], 0),
    (["--probe", MISMARKED], 1),
    (["--probe", MISMARKED, CLEAN], 1),
    (["--probe", CLEAN, MISMARKED], 1),
]


def main(check):
    failures = 0
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as folder:
        for number, (arguments, expected) in enumerate(CASES):
            args = []
            for k, text in enumerate(arguments):
                if text.startswith("--"):
                    args.append(text)
                    continue
                path = os.path.join(folder, f"case{number}_{k}.m")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
                args.append(path)
            status = subprocess.run([sys.executable, check] + args, stdout=subprocess.DEVNULL,
                                    check=False).returncode
            if status != expected:
                print(f"case {number}: exit status {status}, expected {expected}")
                failures += 1
    print(f"check_mcode.py exit status: {len(CASES) - failures} of {len(CASES)} cases right")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
