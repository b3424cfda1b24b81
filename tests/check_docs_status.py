#!/usr/bin/env python3
"""check_docs.py's exit status, which CTest judges: 0 on a copy of the tree,
and 1 on a copy with one fault of each kind that it checks: a README over
200 lines, a link to a file that does not exist, a version or a cap quoted
other than the build's (in the README, or in help quasidir), a module
whose cap the docs no longer quote, and reports sent elsewhere.

Usage: check_docs_status.py <check_docs.py> <source dir>
Copies the tracked files into a folder under the current one and removes it.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def tracked(src):
    listed = subprocess.run(["git", "-C", src, "ls-files"], capture_output=True, text=True)
    if listed.returncode == 0 and listed.stdout.strip():
        return listed.stdout.split("\n")
    return [os.path.relpath(os.path.join(base, f), src)
            for base, dirs, files in os.walk(src)
            if not os.path.relpath(base, src).split(os.sep)[0] in ("build", ".git")
            for f in files]


def replace(path, old, new, count=1):
    """Replaces old by new in the file; the case cannot be made if old is not there."""
    text = open(path, encoding="utf-8").read()
    if not re.search(old, text):
        raise ValueError(f"{os.path.basename(path)} holds no {old!r}: the case cannot be made")
    open(path, "w", encoding="utf-8").write(re.sub(old, new, text, count=count))


def pad_readme(lines):
    def fault(root):
        path = os.path.join(root, "README.md")
        text = open(path, encoding="utf-8").read()
        open(path, "w", encoding="utf-8").write(text + "\n" * (lines - text.count("\n")))
    return fault


def version_of(src):
    return re.search(r"^project\(quasidir VERSION ([0-9.]+)",
                     open(os.path.join(src, "CMakeLists.txt"), encoding="utf-8").read(), re.M).group(1)


def cases(version):
    # (what, fault made in the copy or None, expected status)
    return [
        ("the tree", None, 0),
        ("a README of 200 lines", pad_readme(200), 0),
        ("a README of 201 lines", pad_readme(201), 1),
        ("a stale link in docs/building.md",
         lambda r: replace(os.path.join(r, "docs", "building.md"), r"\Z", "\nSee [gone](gone.md).\n"), 1),
        ("help quasidir quoting a cap of 2 GiB",
         lambda r: replace(os.path.join(r, "toolbox", "quasidir.m"), r"at most 1 GiB", "at most 2 GiB"), 1),
        ("the README quoting a cap of 2 GiB",
         lambda r: replace(os.path.join(r, "README.md"), r"at most 1 GiB", "at most 2 GiB"), 1),
        ("a module whose cap is 2 GiB",
         lambda r: replace(os.path.join(r, "mex", "octave_adapter.cpp"),
                           r"\(std::size_t\{1\} << 30\)", "(std::size_t{1} << 31)"), 1),
        ("the README quoting another version",
         lambda r: replace(os.path.join(r, "README.md"), re.escape(f"quasidir-{version}"),
                           "quasidir-0.0.1"), 1),
        ("the zips' README.txt sending reports elsewhere",
         lambda r: replace(os.path.join(r, "packaging", "matlab", "README.txt"),
                           r"to the\s+maintainers", "to the issue tracker", count=0), 1),
    ]


def main(check, src):
    failures = 0
    files = [f for f in tracked(src) if f]
    all_cases = cases(version_of(src))
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as folder:
        for number, (what, fault, expected) in enumerate(all_cases):
            root = os.path.join(folder, f"case{number}")
            for f in files:
                os.makedirs(os.path.dirname(os.path.join(root, f)), exist_ok=True)
                shutil.copy2(os.path.join(src, f), os.path.join(root, f))
            try:
                if fault:
                    fault(root)
            except ValueError as e:
                print(f"case {number} ({what}): {e}")
                failures += 1
                continue
            status = subprocess.run([sys.executable, check, root], stdout=subprocess.DEVNULL,
                                    check=False).returncode
            if status != expected:
                print(f"case {number} ({what}): exit status {status}, expected {expected}")
                failures += 1
    print(f"check_docs.py exit status: {len(all_cases) - failures} of {len(all_cases)} cases right")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
