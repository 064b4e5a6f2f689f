"""Times the Python module against numpy and the program, in one run:

1. `refractive_index` on 10,000,000 materials (eps' from 1 to 11, eps'' from
   0 to 1, as doubles of the table's range) against numpy's inexact
   `np.sqrt(eps1 - 1j*eps2)` on the same arrays, and against its root alone
   on a complex array made beforehand, alternating, with the share of
   numpy's parts that are not the correctly rounded ones;
2. the same with threads=4 against threads=1;
3. the subprocess route that the module replaces, on 1,000,000 materials:
   write the pairs to a file, run `permittivity -f csv -d all --humidity=0`,
   read its rows with pandas' exact parser, against `permittivity.table` at
   0 %.

Every call makes its result arrays, as numpy's expression does, and its time
includes writing them for the first time (the kernel's page faults, in the
threads that write them) and freeing them.

Usage: python_module.py PROGRAM [MATERIALS]   (with the module importable)

Prints the median of the rounds per value and the ratios, and the machine's
load average before and after, as the times depend on it.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
import pandas as pd

import permittivity

ROUNDS = 9
SUBPROCESS_MATERIALS = 1_000_000


def median_time(function, rounds=ROUNDS):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def alternating(functions, rounds=ROUNDS):
    """The median time of each function, called in turns, so that a change in
    the machine's load falls on all of them alike; after a call of each
    untimed, whose memory may be the process's first of that size (a virtual
    machine's host may still have to provide it)."""
    for function in functions:
        function()
    times = [[] for _ in functions]
    for _ in range(rounds):
        for i, function in enumerate(functions):
            start = time.perf_counter()
            function()
            times[i].append(time.perf_counter() - start)
    return [statistics.median(each) for each in times]


def load_average():
    return " ".join(f"{load:.1f}" for load in os.getloadavg())


def per_value(seconds, count):
    return f"{seconds * 1e9 / count:7.1f} ns a value ({seconds:.3f} s)"


def subprocess_route(program, eps1, eps2, folder):
    path = os.path.join(folder, "materials.txt")
    with open(path, "w", encoding="ascii") as file:
        file.writelines(f"{a!r} {b!r}\n" for a, b in zip(eps1.tolist(), eps2.tolist()))
    rows = os.path.join(folder, "rows.csv")
    with open(rows, "wb") as out:
        subprocess.run([program, "-f", "csv", "-d", "all", "--humidity=0", path], stdout=out,
                       check=True)
    return pd.read_csv(rows, float_precision="round_trip")


def main(program, materials):
    generator = np.random.default_rng(28)
    eps1 = generator.uniform(1, 11, materials)
    eps2 = generator.uniform(0, 1, materials)
    print(f"{materials:,} materials, eps' from 1 to 11, eps'' from 0 to 1; median of {ROUNDS}; "
          f"load average {load_average()}")

    complex_eps = eps1 - 1j * eps2
    module, numpy_root, numpy_root_alone = alternating(
        [lambda: permittivity.refractive_index(eps1, eps2), lambda: np.sqrt(eps1 - 1j * eps2),
         lambda: np.sqrt(complex_eps)])
    n, k = permittivity.refractive_index(eps1, eps2)
    inexact = np.sqrt(eps1 - 1j * eps2)
    off = np.count_nonzero(inexact.real != n) + np.count_nonzero(-inexact.imag != k)
    print(f"refractive_index, 1 thread:      {per_value(module, materials)}")
    print(f"np.sqrt(eps1 - 1j*eps2):         {per_value(numpy_root, materials)}"
          f"  ratio {module / numpy_root:.2f}; {100 * off / (2 * materials):.1f} % of its parts "
          f"not correctly rounded")
    print(f"np.sqrt(z), z made beforehand:   {per_value(numpy_root_alone, materials)}"
          f"  ratio {module / numpy_root_alone:.2f}")

    one, four = alternating([lambda: permittivity.refractive_index(eps1, eps2, threads=1),
                             lambda: permittivity.refractive_index(eps1, eps2, threads=4)])
    # One thread's time here is that of these turns, not of the line above.
    print(f"refractive_index, threads=4:     {per_value(four, materials)}"
          f"  {one / four:.2f}x one thread in the same turns ({one * 1e9 / materials:.1f} ns; "
          f"{os.cpu_count()} cores, shared)")

    count = min(SUBPROCESS_MATERIALS, materials)
    with tempfile.TemporaryDirectory() as folder:
        route = median_time(lambda: subprocess_route(program, eps1[:count], eps2[:count], folder),
                            rounds=3)
    table = median_time(lambda: permittivity.table(eps1[:count], eps2[:count], rh=[0.0]), rounds=3)
    print(f"{count:,} materials at 0 %: write, permittivity -f csv, read_csv: "
          f"{per_value(route, count)}")
    print(f"{count:,} materials at 0 %: permittivity.table:               "
          f"{per_value(table, count)}  {route / table:.0f}x faster")
    print(f"load average {load_average()}")


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 10_000_000)
