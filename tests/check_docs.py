#!/usr/bin/env python3
"""The README and docs/ as a clean clone has them: the README at most 200
lines, every relative link to a file that exists, the layout table naming
every top-level folder, with every file it names present, the version and the Octave module's cap
that they quote the build's (the cap in the shipped m-files' help too), and reports sent
to the maintainers by the README and the zips' README.txt alike.

Usage: check_docs.py <source dir>
       check_docs.py --example <README.md>   print the README's example block
       check_docs.py --cxx-output <guarantee.md>   print what the C++ example prints last
"""
import os
import re
import subprocess
import sys

EXAMPLE_MARK = "<!-- the README test runs this block -->"
CXX_OUTPUT_MARK = "<!-- the C++ example prints this -->"


def example(readme, mark=EXAMPLE_MARK, language="matlab"):
    text = open(readme, encoding="utf-8").read()
    after = text.split(mark, 1)[1]
    block = re.search(r"```" + language + r"\n(.*?)```", after, re.S)
    return block.group(1)


def main(src):
    problems = []
    readme = os.path.join(src, "README.md")
    lines = open(readme, encoding="utf-8").read().count("\n")
    if lines > 200:
        problems.append(f"README.md has {lines} lines, more than 200")
    docs = [readme] + sorted(
        os.path.join(src, "docs", f) for f in os.listdir(os.path.join(src, "docs")) if f.endswith(".md"))
    for doc in docs:
        text = open(doc, encoding="utf-8").read()
        for target in re.findall(r"\]\(([^)#:]+)(?:#[^)]*)?\)", text):
            if not os.path.exists(os.path.join(os.path.dirname(doc), target)):
                problems.append(f"{os.path.relpath(doc, src)}: link to {target}, which does not exist")
    # The figures that the build fixes: the version in the packages' names,
    # and the Octave module's cap on the scratch it keeps.
    version = re.search(r"^project\(quasidir VERSION ([0-9.]+)",
                        open(os.path.join(src, "CMakeLists.txt"), encoding="utf-8").read(), re.M).group(1)
    adapter = open(os.path.join(src, "mex", "octave_adapter.cpp"), encoding="utf-8").read()
    cap = re.search(r"define QUASIDIR_SCRATCH_CAP \(std::size_t\{1\} << (\d+)\)", adapter)
    cap = f"{1 << (int(cap.group(1)) - 30)} GiB" if cap and int(cap.group(1)) >= 30 else None
    # The shipped m-files' help too (help quasidir): their comment lines.
    helps = sorted(os.path.join(src, "toolbox", f)
                   for f in os.listdir(os.path.join(src, "toolbox")) if f.endswith(".m"))
    for doc in docs + helps:
        lines = open(doc, encoding="utf-8").read().splitlines()
        if doc in helps:
            lines = [line.lstrip()[1:] for line in lines if line.lstrip().startswith("%")]
        text = " ".join(" ".join(lines).split())
        if doc in docs:
            for quoted in set(re.findall(r"quasidir-(\d+\.\d+\.\d+)", text)) - {version}:
                problems.append(f"{os.path.relpath(doc, src)}: version {quoted}; the build's is {version}")
        for quoted in set(re.findall(r"at most (\d+ GiB)", text)) - {cap}:
            problems.append(f"{os.path.relpath(doc, src)}: a cap of {quoted}; the module's is {cap}")
    layout = open(os.path.join(src, "docs", "layout.md"), encoding="utf-8").read()
    rows = re.findall(r"^\| (`[^|]*`) \| (.*) \|$", layout, re.M)
    named = set()
    for first, contents in rows:
        folders = re.findall(r"`([^`]+)`", first)
        named.update(f.rstrip("/") for f in folders)
        for folder in folders:
            if not os.path.exists(os.path.join(src, folder)):
                problems.append(f"docs/layout.md: {folder} does not exist")
        root = os.path.join(src, folders[0]) if folders[0].endswith("/") else src
        present = set()
        for base, _, files in os.walk(root):
            present.update(files)
            present.update(os.path.relpath(os.path.join(base, f), root) for f in files)
        for name in re.findall(r"`([\w./-]+\.(?:h|cpp|m|cmake|py|map|txt|in|sh))`", contents):
            if name not in present and not os.path.exists(os.path.join(src, name)):
                problems.append(f"docs/layout.md: {folders[0]} has no {name}")
    tracked = subprocess.run(["git", "-C", src, "ls-files"], capture_output=True, text=True).stdout
    tops = {path.split("/")[0] for path in tracked.split() if "/" in path and not path.startswith(".")}
    for top in sorted(tops - named):
        problems.append(f"docs/layout.md does not name the folder {top}/")
    # Reports go to the same place in the README and the zips' README.txt,
    # and no address is made up for it.
    for doc in (readme, os.path.join(src, "packaging", "matlab", "README.txt")):
        text = " ".join(open(doc, encoding="utf-8").read().split())
        if "to the maintainers" not in text:
            problems.append(f"{os.path.relpath(doc, src)} does not send reports to the maintainers")
        if re.search(r"issue tracker|https?://|\w@\w+\.\w", text):
            problems.append(f"{os.path.relpath(doc, src)} names another place for reports")
    for p in problems:
        print("FAILED:", p)
    print(f"docs: {len(docs)} files checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--example":
        sys.stdout.write(example(sys.argv[2]))
        sys.exit(0)
    if len(sys.argv) == 3 and sys.argv[1] == "--cxx-output":
        sys.stdout.write(example(sys.argv[2], CXX_OUTPUT_MARK, "text"))
        sys.exit(0)
    sys.exit(main(sys.argv[1]))
