"""Checks that the Linux x86-64, Linux aarch64 (qemu-user) and Windows x86
(Wine) builds write the same bytes, CR LF aside: the dialogue's tables for
every input of exact_tables_test.py, and the installed programs' whole
output, errors and exit status for a few hundred inputs, in the table and in
the data formats with every double in full, the doubles just below each
power of two among them.

Usage: compare_builds.py BUILD_ROOT   (after the release, linux-aarch64 and
windows-x86 workflows have run, in BUILD_ROOT/<preset>)
"""

import math
import os
import random
import subprocess
import sys

import exact_reference

PROGRAM_INPUTS = 150


def builds(root):
    windows = os.path.join(root, "windows-x86")
    wine_environment = dict(os.environ, WINEPREFIX=os.path.join(windows, "wineprefix"),
                            WINEDEBUG="-all")
    return [
        ("x86-64 Linux", os.path.join(root, "release"),
         [os.path.join(root, "release", "test-install", "bin", "permittivity")], None),
        ("aarch64 Linux", os.path.join(root, "linux-aarch64"),
         # A program linked to the system's C library (PERMITTIVITY_STATIC
         # off) finds the target's, and its dynamic loader, in the cross
         # toolchain's root; the static one needs none.
         ["qemu-aarch64", "-L", "/usr/aarch64-linux-gnu",
          os.path.join(root, "linux-aarch64", "test-install", "bin", "permittivity")], None),
        ("x86 Windows", windows,
         ["wine", os.path.join(windows, "test-install", "permittivity.exe")], wine_environment),
    ]


def program_inputs():
    """(arguments, standard input) of each run."""
    generator = random.Random(4711)
    cases = (exact_reference.random_magnitudes(generator, PROGRAM_INPUTS // 2) +
             exact_reference.roots_next_to_ties(generator, PROGRAM_INPUTS // 2))
    dialogue = [([], "%s %s\n" % case) for case in cases]
    bad = [([], text) for text in ("abc 1\n", "2.5\n", "1e999 0\n", "")]
    # Every material in one run of each data format, every double in full.
    every_material = "".join("%s %s\n" % case for case in cases)
    data = [(["--format=" + name, "--digits=all", "--humidity=0:100:5"], every_material)
            for name in ("tsv", "csv")]
    # The doubles just below a power of two, 2^e - 1 ulp, where a C library's
    # strtod may round the shortest text to the power itself: read and
    # written again in full.
    below_powers = "".join("%r %r\n" % ((math.nextafter(math.ldexp(1.0, e), 0.0),) * 2)
                           for e in range(-1021, 1024))
    below_powers_run = (["-f", "tsv", "--digits=all", "--humidity=0"], below_powers)
    return dialogue + bad + data + [(["-f", "tsv"], every_material + "1 abc\n"), below_powers_run]


def main(root):
    failures = 0
    reference_name, reference_dir, _, _ = builds(root)[0]
    with open(os.path.join(reference_dir, "exact-tables.txt"), "rb") as saved:
        reference_tables = saved.read()
    inputs = program_inputs()
    runs = {}
    for name, build_dir, command, environment in builds(root):
        with open(os.path.join(build_dir, "exact-tables.txt"), "rb") as saved:
            if saved.read() != reference_tables:
                print("%s: the dialogue's tables differ from %s's" % (name, reference_name))
                failures += 1
        if environment is not None:
            # One wineserver for all the runs, and Wine's services started
            # once, with no hold on the pipes of a run.
            for start in (["wineserver", "--persistent"], ["wine", "wineboot", "--init"]):
                subprocess.run(start, env=environment, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        runs[name] = []
        for arguments, text in inputs:
            result = subprocess.run(command + arguments, input=text.encode(), capture_output=True,
                                    env=environment, timeout=120, check=False)
            runs[name].append((result.returncode, result.stdout.replace(b"\r\n", b"\n"),
                               result.stderr.replace(b"\r\n", b"\n")))
        if environment is not None:
            subprocess.run(["wineserver", "--kill"], env=environment, check=False)
        for (arguments, text), ours, theirs in zip(inputs, runs[name], runs[reference_name]):
            if ours != theirs:
                print("%s: %r, input %r: status %d, output %r..., where %s writes %d, %r..." % (
                    name, arguments, text[:80], ours[0], ours[1][:200], reference_name,
                    theirs[0], theirs[1][:200]))
                failures += 1
    print("%s: %d tables of the dialogue and %d runs of the program on each of %d builds"
          % ("differences" if failures else "the same bytes",
             reference_tables.count(b"status 0\n"), len(inputs), len(builds(root))))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
