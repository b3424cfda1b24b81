#!/usr/bin/env python3
"""The m-files that users get must run unchanged in MATLAB, so they may use
no Octave-only syntax. There is no MATLAB here; this is the check instead.
Octave test blocks (%! lines) are comments to MATLAB and are not checked.

Usage: check_mcode.py <file>...
"""
import re
import sys

RULES = [
    (re.compile(r"!=|!(?!=)"), "'!' for not: use '~'"),
    (re.compile(r"#"), "'#' comment: use '%'"),
    (re.compile(r"\b(endfor|endif|endwhile|endfunction|endswitch|end_try_catch|"
                r"end_unwind_protect|unwind_protect)\b"), "Octave block end: use 'end'"),
    (re.compile(r"(?<![\w.])printf\s*\("), "printf: use fprintf"),
    (re.compile(r"\+\+|--(?!-)|\+=|-=|\*=|/="), "increment or compound assignment"),
    (re.compile(r'"'), "double-quoted string: use single quotes"),
]
DEFAULT_ARGUMENT = re.compile(r"^\s*function\b[^(]*\([^)]*=")


def code_of(line):
    """The line with comments removed and single-quoted strings blanked."""
    out = []
    k = 0
    previous = ""
    while k < len(line):
        c = line[k]
        if c == "%":
            break
        # A quote starts a string unless it follows a value (transpose).
        if c == "'" and not re.match(r"[\w\)\]\}\.']", previous):
            end = k + 1
            while end < len(line):
                if line[end] == "'":
                    if end + 1 < len(line) and line[end + 1] == "'":
                        end += 2
                        continue
                    break
                end += 1
            out.append("''")
            k = end + 1
            previous = "'"
            continue
        out.append(c)
        if not c.isspace():
            previous = c
        k += 1
    return "".join(out)


def main(paths):
    problems = 0
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                if line.lstrip().startswith("%"):
                    continue
                code = code_of(line.rstrip("\n"))
                found = [why for rule, why in RULES if rule.search(code)]
                if DEFAULT_ARGUMENT.search(code):
                    found.append("default argument")
                for why in found:
                    print(f"{path}:{number}: {why}: {line.strip()}")
                    problems += 1
    print(f"m-code for MATLAB and Octave: {len(paths)} files, {problems} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
