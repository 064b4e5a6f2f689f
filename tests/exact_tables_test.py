"""The dialogue's tables against the exact reference, on thousands of inputs
of every magnitude and on inputs whose root lies next to a six-digit decimal
tie, run through one process of dialogue_batch.

Usage: exact_tables_test.py DIALOGUE_BATCH OUTPUT_FILE -- [EMULATOR...]

OUTPUT_FILE receives the batch's whole output, with LF line ends, so that the
builds for different platforms can be compared byte for byte.
"""

import random
import subprocess
import sys
import unittest

import exact_reference

RANDOM_INPUTS = 17000
TIE_INPUTS = 5000


def inputs():
    generator = random.Random(20261220)
    return (exact_reference.random_magnitudes(generator, RANDOM_INPUTS) +
            exact_reference.roots_next_to_ties(generator, TIE_INPUTS))


class ExactTables(unittest.TestCase):
    def test_every_table_is_the_exact_one(self):
        separator = sys.argv.index("--")
        command = sys.argv[separator + 1:] + [sys.argv[1]]
        cases = inputs()
        result = subprocess.run(command, input="".join("%s %s\n" % case for case in cases).encode(),
                                capture_output=True, timeout=240, check=True)
        output = result.stdout.replace(b"\r\n", b"\n")
        with open(sys.argv[2], "wb") as saved:
            saved.write(output)
        tables = output.decode().split("status 0\n")
        self.assertEqual(tables[-1], "", "every table ends with status 0")
        self.assertEqual(len(tables) - 1, len(cases))
        wrong = [(case, table) for case, table in zip(cases, tables)
                 if table != exact_reference.PROMPT + exact_reference.table(float(case[0]), float(case[1]))]
        self.assertEqual(wrong[:3], [], "%d of %d tables differ" % (len(wrong), len(cases)))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
