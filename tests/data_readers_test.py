"""The data formats as their readers take them: pandas (read_csv with
float_precision="round_trip"), R's read.delim and read.table(header=TRUE,
sep="\\t") keep the shape, the column names and every double exactly.

Usage: data_readers_test.py PROGRAM

pandas is Debian's python3-pandas, for /usr/bin/python3; R is Debian's
r-base-core. Where one is missing the test is skipped, but not in CI.
"""

import json
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest

import exact_reference

PROGRAM = sys.argv[1]
DEBIAN_PYTHON = "/usr/bin/python3"
NAMES = ["file", "line", "sample", "frequency", "eps1_0", "eps2_0", "rh", "eps1", "eps2",
         "tan_delta", "n", "k"]
HUMIDITIES = [0.0, 32.8, 75.3, 100.0]


def measurements():
    """An analyser's export: a header, a name and a frequency column, and
    eps' and eps'' of every magnitude, among them eps' = 0 (tan delta
    infinite, or NaN for 0/0 at 0 %)."""
    generator = random.Random(17)
    parts = exact_reference.random_magnitudes(generator, 40) + [("0", "0.5"), ("0", "0")]
    lines = ["sample,frequency,eps',eps''"]
    materials = []
    for number, (real, loss) in enumerate(parts):
        name = "Glass, fibre %d" % number if number % 3 == 0 else "PTFE-%d" % number
        quoted = '"%s"' % name if "," in name else name
        lines.append("%s,%de6,%s,%s" % (quoted, number + 1, real, loss))
        materials.append((name, float(number + 1) * 1e6, float(real), float(loss)))
    return "\n".join(lines) + "\n", materials


def expected_rows(path, materials):
    rows = []
    for line, (name, frequency, real, loss) in enumerate(materials, start=2):
        for h in HUMIDITIES:
            eps1, eps2, n, k = exact_reference.row(real, loss, h)
            rows.append([path, line, name, frequency, real, loss, h, eps1, eps2,
                         exact_reference.loss_tangent(eps1, eps2), n, k])
    return rows


def same(value, expected):
    """The same double, NaN included; -0 and 0 are told apart."""
    if isinstance(expected, float) and math.isnan(expected):
        return math.isnan(value)
    return value == expected and math.copysign(1, value) == math.copysign(1, expected)


def required(condition, what):
    if condition:
        return
    if os.environ.get("CI"):
        raise AssertionError(what + " is missing; CI installs it")
    raise unittest.SkipTest(what + " is missing")


class Readers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        text, cls.materials = measurements()
        cls.input = os.path.join(cls.folder, "analyser.csv")
        with open(cls.input, "w") as f:
            f.write(text)
        cls.tsv = os.path.join(cls.folder, "out.tsv")
        cls.csv = os.path.join(cls.folder, "out.csv")
        humidities = "--humidity=" + ",".join("%g" % h for h in HUMIDITIES)
        for path, format_name in ((cls.tsv, "tsv"), (cls.csv, "csv")):
            with open(path, "wb") as out:
                subprocess.run([PROGRAM, "-f", format_name, "--columns=3,4", humidities,
                                cls.input], stdout=out, check=True, stdin=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def assert_table(self, names, columns):
        """`columns` maps each name to its values as the reader gave them."""
        expected = expected_rows(self.input, self.materials)
        self.assertEqual(names, NAMES)
        for index, name in enumerate(NAMES):
            values = columns[name]
            self.assertEqual(len(values), len(expected), name)
            for row, value in enumerate(values):
                wanted = expected[row][index]
                if isinstance(wanted, float):
                    self.assertTrue(same(float(value), wanted), (name, row, value, wanted))
                else:
                    self.assertEqual(str(value), str(wanted), (name, row))

    def test_pandas_round_trip(self):
        required(os.path.exists(DEBIAN_PYTHON) and subprocess.run(
            [DEBIAN_PYTHON, "-c", "import pandas"], capture_output=True).returncode == 0,
                 "pandas for " + DEBIAN_PYTHON)
        script = (
            "import json, sys, pandas as pd\n"
            "table = pd.read_csv(sys.argv[1], sep=sys.argv[2], float_precision='round_trip')\n"
            "print(json.dumps({'names': list(table.columns), 'columns': {name: [\n"
            "    repr(v) if isinstance(v, float) else str(v) for v in table[name]]\n"
            "    for name in table.columns}}))\n")
        for path, separator in ((self.tsv, "\t"), (self.csv, ",")):
            with self.subTest(path=path):
                result = subprocess.run([DEBIAN_PYTHON, "-c", script, path, separator],
                                        capture_output=True, check=True, text=True)
                table = json.loads(result.stdout)
                self.assert_table(table["names"], table["columns"])

    def test_r_read_delim_and_read_table(self):
        required(shutil.which("Rscript"), "Rscript (r-base-core)")
        script = (
            "args <- commandArgs(TRUE)\n"
            "table <- if (args[2] == 'delim') read.delim(args[1]) else\n"
            "  read.table(args[1], header = TRUE, sep = '\\t')\n"
            "cat(names(table), sep = '\\t'); cat('\\n')\n"
            "for (name in names(table)) {\n"
            "  column <- table[[name]]\n"
            "  text <- if (is.numeric(column)) sprintf('%.17g', column) else as.character(column)\n"
            "  cat(text, sep = '\\t'); cat('\\n')\n"
            "}\n")
        for reader in ("delim", "table"):
            with self.subTest(reader=reader):
                result = subprocess.run(["Rscript", "-e", script, self.tsv, reader],
                                        capture_output=True, check=True, text=True)
                lines = result.stdout.split("\n")
                names = lines[0].split("\t")
                columns = {name: lines[1 + i].split("\t") for i, name in enumerate(names)}
                # R writes its NaN so; Python reads that as NaN too.
                self.assert_table(names, columns)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
