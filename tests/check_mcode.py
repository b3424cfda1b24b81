#!/usr/bin/env python3
"""The m-files that users get must run unchanged in MATLAB, so they may use
no Octave-only syntax. There is no MATLAB here; this is the check instead.
Octave test blocks (%! lines) are comments to MATLAB and are not checked.

Usage: check_mcode.py <file>...
       check_mcode.py --probe <file>...
Exits 1 if a file has a problem. With --probe, the check is checked and it
exits 1 on a wrong verdict: every code line of each file must end
in a comment that begins "Octave-only" (the line must be flagged) or
"MATLAB" (it must not be), and comment lines must not be flagged.
"""
import re
import sys

RULES = [
    (re.compile(r"!=|!(?!=)"), "'!' for not: use '~'"),
    (re.compile(r"#"), "'#' comment: use '%'"),
    (re.compile(r"\b(endfor|endif|endwhile|endfunction|endswitch|endparfor|end_try_catch|"
                r"end_unwind_protect|unwind_protect|unwind_protect_cleanup)\b"),
     "Octave block keyword: use 'end', try/catch or onCleanup"),
    (re.compile(r"^\s*do\b(?!\s*=)|^\s*until\b"), "do ... until: use while"),
    (re.compile(r"\*\*"), "'**' for power: use '^'"),
    # A call's result indexed at once, as in size(a)(1); c{k}(1) is MATLAB too.
    (re.compile(r"[\)\]]\("), "chained indexing: assign the result first"),
    (re.compile(r"(?<![\w.])(stdout|stderr)\b"), "stdout/stderr: use file id 1 or 2"),
    (re.compile(r"(?<![\w.])printf\s*\("), "printf: use fprintf"),
    (re.compile(r"\+\+|--(?!-)|\+=|-=|\*=|/="), "increment or compound assignment"),
    (re.compile(r'"'), "double-quoted string: use single quotes"),
]
# Octave-only functions; a file may still use the name for a variable of
# its own, as MATLAB allows.
OCTAVE_FUNCTIONS = ("fflush", "puts", "fputs", "fdisp", "columns", "rows", "numfields",
                    "print_usage", "ifelse", "merge")
FUNCTION_USE = re.compile(r"(?<![\w.])(" + "|".join(OCTAVE_FUNCTIONS) + r")\b")
ASSIGNED = re.compile(r"(?<![\w.])([A-Za-z]\w*)\s*(?:\([^=]*\))?\s*=(?!=)")
DECLARED = re.compile(r"^\s*(?:persistent|global)\s+(.*)$")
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


def variables_of(codes):
    """Names that the file assigns or declares: its own variables."""
    names = set()
    for code in codes:
        names.update(ASSIGNED.findall(code))
        declared = DECLARED.match(code)
        if declared:
            names.update(re.findall(r"[A-Za-z]\w*", declared.group(1)))
        if re.match(r"^\s*function\b", code):
            names.update(re.findall(r"[A-Za-z]\w*", code))
    return names


def problems_of(path):
    """(line number, reason, line) for each problem in the file."""
    with open(path, encoding="utf-8") as f:
        lines = [line.rstrip("\r\n") for line in f]
    codes = ["" if line.lstrip().startswith("%") else code_of(line) for line in lines]
    variables = variables_of(codes)
    found = []
    for number, (line, code) in enumerate(zip(lines, codes), 1):
        reasons = [why for rule, why in RULES if rule.search(code)]
        if DEFAULT_ARGUMENT.search(code):
            reasons.append("default argument")
        reasons += [f"{name}: Octave only" for name in FUNCTION_USE.findall(code)
                    if name not in variables]
        found += [(number, why, line.strip()) for why in reasons]
    return found


def check_probe(path):
    """Every line marked Octave-only is flagged, and no other line."""
    with open(path, encoding="utf-8") as f:
        lines = [line.rstrip("\r\n") for line in f]
    flagged = {number for number, _, _ in problems_of(path)}
    wrong = 0
    for number, line in enumerate(lines, 1):
        if not line.strip() or line.lstrip().startswith("%"):
            expected = False
        elif re.search(r"%\s*Octave-only", line):
            expected = True
        elif re.search(r"%\s*MATLAB", line):
            expected = False
        else:
            print(f"{path}:{number}: code line without an 'Octave-only' or 'MATLAB' mark")
            wrong += 1
            continue
        if expected != (number in flagged):
            print(f"{path}:{number}: {'missed' if expected else 'wrongly flagged'}: {line.strip()}")
            wrong += 1
    print(f"probe {path}: {len(flagged)} lines flagged, {wrong} wrong")
    return 1 if wrong else 0


def main(paths):
    if len(paths) >= 2 and paths[0] == "--probe":
        return max(check_probe(path) for path in paths[1:])
    problems = 0
    for path in paths:
        for number, why, line in problems_of(path):
            print(f"{path}:{number}: {why}: {line}")
            problems += 1
    print(f"m-code for MATLAB and Octave: {len(paths)} files, {problems} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
