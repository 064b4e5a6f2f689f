"""The data formats as their readers take them, and what the docs say of
them: pandas (read_csv with float_precision="round_trip"), R's read.delim
and read.table(header=TRUE, sep="\\t") keep the shape, the column names and
the doubles of an analyser's export; on numbers hard for readers (every
digit of 16 and 17 significant ones in use) pandas' round trip, numpy and
gnuplot give every double back bit for bit, R's read.delim and read.csv now
and then one 1 ulp off, and pandas' default parser many.

Usage: data_readers_test.py PROGRAM

pandas and numpy are Debian's python3-pandas and python3-numpy, for
/usr/bin/python3; R is Debian's r-base-core, gnuplot gnuplot-nox. Where one
is missing the test is skipped, but not in CI.
"""

import json
import math
import os
import random
import shutil
import struct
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


def hard_doubles(generator, count):
    """Doubles whose shortest texts use 16 or 17 digits: every bit of the
    mantissa random, exponents from 1e-30 to 1e30."""
    values = []
    while len(values) < count:
        bits = (generator.randrange(923, 1124) << 52) | generator.getrandbits(52)
        value = struct.unpack("<d", struct.pack("<Q", bits))[0]
        if len(repr(value).split("e")[0].replace(".", "").lstrip("0")) >= 16:
            values.append(value)
    return values


def ulps_apart(a, b):
    """How many doubles lie from a to b (both finite, of one sign)."""
    def ordered(value):
        return struct.unpack("<q", struct.pack("<d", value))[0]
    return abs(ordered(a) - ordered(b))


def debian_python_has(module):
    return os.path.exists(DEBIAN_PYTHON) and subprocess.run(
        [DEBIAN_PYTHON, "-c", "import " + module], capture_output=True).returncode == 0


class HardNumbers(unittest.TestCase):
    """The program's own columns of 30,000 materials of hard numbers, at 0 %
    (210,000 numbers): what each reader gives back against the double each
    text denotes (Python's float, correctly rounded)."""

    COLUMNS = ["eps1_0", "eps2_0", "eps1", "eps2", "tan_delta", "n", "k"]

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        generator = random.Random(2026)
        values = hard_doubles(generator, 60000)
        source = os.path.join(cls.folder, "hard.txt")
        with open(source, "w") as f:
            f.writelines("%r %r\n" % pair for pair in zip(values[0::2], values[1::2]))
        cls.paths = {}
        for format_name in ("tsv", "csv"):
            cls.paths[format_name] = os.path.join(cls.folder, "hard." + format_name)
            with open(cls.paths[format_name], "wb") as out:
                subprocess.run([PROGRAM, "-f", format_name, "--humidity=0", source], stdout=out,
                               check=True, stdin=subprocess.DEVNULL)
        with open(cls.paths["tsv"]) as f:
            rows = [line.rstrip("\n").split("\t") for line in f]
        header = rows[0]
        cls.texts = [[row[header.index(name)] for name in cls.COLUMNS] for row in rows[1:]]
        cls.expected = [float(text) for row in cls.texts for text in row]
        # The inputs come back as they were read.
        assert [float(row[0]) for row in cls.texts] == values[0::2]
        assert [float(row[1]) for row in cls.texts] == values[1::2]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def read_with_python(self, script, format_name):
        result = subprocess.run([DEBIAN_PYTHON, "-c", script, self.paths[format_name],
                                 ",".join(self.COLUMNS)], capture_output=True, check=True,
                                text=True)
        return [float.fromhex(text) for text in result.stdout.split()]

    def wrong(self, values):
        self.assertEqual(len(values), len(self.expected))
        return [(value, wanted) for value, wanted in zip(values, self.expected)
                if value != wanted]

    def test_pandas_round_trip_numpy_and_gnuplot_give_every_double_back(self):
        readers = []
        if debian_python_has("pandas"):
            readers.append(("pandas round_trip", (
                "import sys, pandas as pd\n"
                "table = pd.read_csv(sys.argv[1], sep='\\t', float_precision='round_trip')\n"
                "for row in table[sys.argv[2].split(',')].itertuples(index=False):\n"
                "    print(*(float(v).hex() for v in row))\n")))
        required(readers, "pandas for " + DEBIAN_PYTHON)
        required(debian_python_has("numpy"), "numpy for " + DEBIAN_PYTHON)
        readers.append(("numpy loadtxt", (
            "import sys, numpy as np\n"
            "names = open(sys.argv[1]).readline().rstrip('\\n').split('\\t')\n"
            "columns = [names.index(n) for n in sys.argv[2].split(',')]\n"
            "table = np.loadtxt(sys.argv[1], delimiter='\\t', skiprows=1, usecols=columns,\n"
            "                   dtype=np.float64)\n"
            "for row in table:\n"
            "    print(*(float(v).hex() for v in row))\n")))
        for name, script in readers:
            with self.subTest(reader=name):
                self.assertEqual(self.wrong(self.read_with_python(script, "tsv")), [])
        required(shutil.which("gnuplot"), "gnuplot (gnuplot-nox)")
        with self.subTest(reader="gnuplot"):
            with open(self.paths["tsv"]) as f:
                header = f.readline().rstrip("\n").split("\t")
            values = []
            for name in self.COLUMNS:
                table = os.path.join(self.folder, "gnuplot_%s.out" % name)
                # Each value written with 17 digits, which tell every double.
                subprocess.run(["gnuplot", "-e",
                                'set datafile separator "\\t"; set table "%s"; '
                                'set format y "%%.17g"; plot "%s" skip 1 using 0:%d with points'
                                % (table, self.paths["tsv"], header.index(name) + 1)],
                               check=True, capture_output=True)
                with open(table) as f:
                    values.append([float(line.split()[1]) for line in f
                                   if line.strip() and not line.startswith("#")])
            self.assertEqual(self.wrong([value for row in zip(*values) for value in row]), [])

    def test_r_and_pandas_default_parser_are_off_now_and_then(self):
        required(shutil.which("Rscript"), "Rscript (r-base-core)")
        script = (
            "args <- commandArgs(TRUE)\n"
            "table <- if (args[2] == 'csv') read.csv(args[1]) else read.delim(args[1])\n"
            "columns <- strsplit(args[3], ',')[[1]]\n"
            "cat(sprintf('%a', t(as.matrix(table[columns]))), sep = '\\n')\n")
        for reader, format_name in (("read.delim", "tsv"), ("read.csv", "csv")):
            with self.subTest(reader=reader):
                result = subprocess.run(["Rscript", "-e", script, self.paths[format_name],
                                         format_name, ",".join(self.COLUMNS)],
                                        capture_output=True, check=True, text=True)
                wrong = self.wrong([float.fromhex(text) for text in result.stdout.split()])
                # Now and then: at least one of 210,000, never more than 1 ulp,
                # and fewer than 1 in 1,000.
                self.assertGreater(len(wrong), 0)
                self.assertLess(len(wrong), len(self.expected) // 1000)
                self.assertTrue(all(ulps_apart(a, b) == 1 for a, b in wrong), wrong[:5])
        required(debian_python_has("pandas"), "pandas for " + DEBIAN_PYTHON)
        with self.subTest(reader="pandas default"):
            wrong = self.wrong(self.read_with_python(
                "import sys, pandas as pd\n"
                "table = pd.read_csv(sys.argv[1], sep='\\t')\n"
                "for row in table[sys.argv[2].split(',')].itertuples(index=False):\n"
                "    print(*(float(v).hex() for v in row))\n", "tsv"))
            # About a quarter of such numbers.
            self.assertGreater(len(wrong), len(self.expected) // 10)
            self.assertLess(len(wrong), len(self.expected) // 2)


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
