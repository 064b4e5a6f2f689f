#!/usr/bin/env python3
"""Runs Gappa on the root's error bounds with every warning on.

Usage: check_root_error_bound.py GAPPA PROOF...

Passes only if Gappa proves each bound and warns about nothing but the
rewriting hints that hold because sqrt(x)^2 = x, each once: four in
root_error_bound.g, two in negligible_part_error_bound.g. A hint that is
false, or a denominator left unstated, shows as a warning of its own. Gappa
prints the difference of each such hint's sides, with its terms in no fixed
order; each must vanish wherever the proof's exact definitions hold
(M = sqrt(P), L = sqrt(H), ...), checked at random points.
"""

import math
import os
import random
import re
import subprocess
import sys

# The hints as Gappa prints them, "LEFT and RIGHT are not trivially equal",
# for each proof by its file name.
EXPECTED_HINTS = {
    "root_error_bound.g": [
        ("sq - mm", "(sqrt(sq) - m) * (sqrt(sq) + m) + (m * m - mm)"),
        ("hs - ee", "(sqrt(hs) - e) * (sqrt(hs) + e) + (e * e - ee)"),
        ("m + cm - M", "cm - Res_m * (5e-1 / m) + (M - m) * (M - m) * (5e-1 / m)"),
        ("e + cL - L", "cL - (H - e * e) * (5e-1 / e) + (L - e) * (L - e) * (5e-1 / e)"),
    ],
    "negligible_part_error_bound.g": [
        ("h - ee", "(L - e) * (L + e) + (e * e - ee)"),
        ("e + cL - L", "cL - Res_L * (5e-1 / e) + (L - e) * (L - e) * (5e-1 / e)"),
    ],
}

HINT_WARNING = re.compile(r"^Warning: (.+) and (.+) are not trivially equal\.$")
DIFFERENCE = re.compile(r"^\s*Difference: (.+)$")


def exact_definitions(proof_text):
    """The definitions without rounding, as name -> expression."""
    definitions = {}
    for name, expression in re.findall(r"^(\w+)\s*=\s*([^;]+);", proof_text, re.MULTILINE):
        if "rnd" not in expression:
            definitions[name] = " ".join(expression.split())
    return definitions


def python_expression(gappa_expression):
    """Gappa's arithmetic as Python's: powers, hexadecimal and binary
    (3b-54 = 3 * 2^-54) constants."""
    expression = gappa_expression.replace("^", "**")
    expression = re.sub(r"0x[0-9a-fA-F.]+p[-+]?\d+",
                        lambda hex_constant: repr(float.fromhex(hex_constant.group(0))), expression)
    return re.sub(r"\b(\d+)b([-+]?\d+)\b",
                  lambda binary: repr(int(binary.group(1)) * 2.0 ** int(binary.group(2))),
                  expression)


def vanishes(difference, definitions, points=20):
    """Whether the difference is zero at random points where the exact
    definitions hold; every other variable is drawn from [1, 2]."""
    source = python_expression(difference)
    for _ in range(points):
        values = {}

        def value_of(name, values=values):
            if name not in values:
                if name in definitions:
                    values[name] = evaluate(python_expression(definitions[name]))
                else:
                    values[name] = random.uniform(1.0, 2.0)
            return values[name]

        def evaluate(expression):
            names = set(re.findall(r"[A-Za-z_]\w*", expression)) - {"sqrt"}
            scope = {name: value_of(name) for name in names}
            scope["sqrt"] = math.sqrt
            return eval(expression, {"__builtins__": {}}, scope)  # pylint: disable=eval-used

        if abs(evaluate(source)) > 1e-9:
            return False
    return True


def faults_of(gappa, proof):
    """What is wrong with Gappa's run on one proof, and its output."""
    run = subprocess.run([gappa, proof], capture_output=True, text=True, check=False)
    output = (run.stdout + run.stderr).splitlines()
    with open(proof, encoding="utf-8") as proof_file:
        definitions = exact_definitions(proof_file.read())
    expected = EXPECTED_HINTS.get(os.path.basename(proof), [])

    faults = []
    if run.returncode != 0:
        faults.append(f"gappa exited with status {run.returncode}: the bound is not proved")
    seen = []
    for index, line in enumerate(output):
        if not line.startswith("Warning:"):
            continue
        hint = HINT_WARNING.match(line)
        if hint is None or hint.groups() not in expected:
            faults.append(f"unexpected warning: {line}")
            continue
        seen.append(hint.groups())
        difference = DIFFERENCE.match(output[index + 1]) if index + 1 < len(output) else None
        if difference is None or not vanishes(difference.group(1), definitions):
            faults.append(f"the hint {hint.group(1)} -> {hint.group(2)} does not hold "
                          f"by sqrt(x)^2 = x: {output[index + 1].strip()}")
    for hint in expected:
        if seen.count(hint) != 1:
            faults.append(f"the hint {hint[0]} -> {hint[1]} warned {seen.count(hint)} times, "
                          "not once")
    return faults, output


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    gappa = sys.argv[1]
    failed = False
    for proof in sys.argv[2:]:
        faults, output = faults_of(gappa, proof)
        if faults:
            failed = True
            # Gappa repeats some warnings by the thousand: each line once.
            print("\n".join(dict.fromkeys(output)))
            print("\n".join(f"check_root_error_bound: {proof}: {fault}"
                            for fault in dict.fromkeys(faults)))
        else:
            expected = len(EXPECTED_HINTS.get(os.path.basename(proof), []))
            print(f"proved: {proof}, with the {expected} known hint warnings only")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
