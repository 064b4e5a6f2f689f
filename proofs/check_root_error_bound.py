#!/usr/bin/env python3
"""Runs Gappa on the root's error bound with every warning on.

Usage: check_root_error_bound.py GAPPA PROOF

Passes only if Gappa proves the bound and warns about nothing but the six
rewriting hints that hold because sqrt(x)^2 = x, each once: a hint that is
false, or a denominator left unstated, shows as a warning of its own. Gappa
prints the difference of each such hint's sides, with its terms in no fixed
order; each must vanish wherever the proof's exact definitions hold
(M = sqrt(P), L = sqrt(H), R = sqrt(h), ...), checked at random points.
"""

import math
import random
import re
import subprocess
import sys

# The hints as Gappa prints them, "LEFT and RIGHT are not trivially equal".
EXPECTED_HINTS = [
    ("sq - mm", "(sqrt(sq) - m) * (sqrt(sq) + m) + (m * m - mm)"),
    ("hs - ee", "(sqrt(hs) - e) * (sqrt(hs) + e) + (e * e - ee)"),
    ("h - eeh", "(R - eh) * (R + eh) + (eh * eh - eeh)"),
    ("m + cm - M", "cm - Res_m * (5e-1 / m) + (M - m) * (M - m) * (5e-1 / m)"),
    ("e + cL - L", "cL - (H - e * e) * (5e-1 / e) + (L - e) * (L - e) * (5e-1 / e)"),
    ("eh + ch - R", "ch - Res_h * (5e-1 / eh) + (R - eh) * (R - eh) * (5e-1 / eh)"),
]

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


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    gappa, proof = sys.argv[1], sys.argv[2]
    run = subprocess.run([gappa, proof], capture_output=True, text=True, check=False)
    output = (run.stdout + run.stderr).splitlines()
    with open(proof, encoding="utf-8") as proof_file:
        definitions = exact_definitions(proof_file.read())

    faults = []
    if run.returncode != 0:
        faults.append(f"gappa exited with status {run.returncode}: the bound is not proved")
    seen = []
    for index, line in enumerate(output):
        if not line.startswith("Warning:"):
            continue
        hint = HINT_WARNING.match(line)
        if hint is None or hint.groups() not in EXPECTED_HINTS:
            faults.append(f"unexpected warning: {line}")
            continue
        seen.append(hint.groups())
        difference = DIFFERENCE.match(output[index + 1]) if index + 1 < len(output) else None
        if difference is None or not vanishes(difference.group(1), definitions):
            faults.append(f"the hint {hint.group(1)} -> {hint.group(2)} does not hold "
                          f"by sqrt(x)^2 = x: {output[index + 1].strip()}")
    for hint in EXPECTED_HINTS:
        if seen.count(hint) != 1:
            faults.append(f"the hint {hint[0]} -> {hint[1]} warned {seen.count(hint)} times, "
                          "not once")

    if faults:
        print("\n".join(output))
        print("\n".join(f"check_root_error_bound: {fault}" for fault in faults))
        sys.exit(1)
    print(f"proved: {proof}, with the {len(EXPECTED_HINTS)} known hint warnings only")


if __name__ == "__main__":
    main()
