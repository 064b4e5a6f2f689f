"""Checks the relink kit that comes with the statically linked program: its
script links the program's objects again into the same program, byte for
byte, which writes the same table, rows, messages and status; and a libc.a
named with -L, as a user's own build of the GNU C Library would be, is the
one linked.

Usage: relink_kit_test.py PROGRAM KIT_FOLDER [-- EMULATOR...]

PROGRAM is the installed (or unpacked) program, KIT_FOLDER the folder of its
relink kit beside it. CXX and OBJCOPY name the compiler and objcopy for the
program's machine, as the script reads them.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import exact_reference

SEPARATOR = sys.argv.index("--") if "--" in sys.argv else len(sys.argv)
PROGRAM, KIT = sys.argv[1:3]
EMULATOR = sys.argv[SEPARATOR + 1:]

MATERIALS = "# a comment\n2.5 0.1\n1 abc\n3.75 0\n"


def run(program, arguments, standard_input):
    """Output, errors and status of one run."""
    done = subprocess.run(EMULATOR + [program] + arguments, input=standard_input.encode(),
                          capture_output=True, timeout=120)
    return done.stdout, done.stderr, done.returncode


class RelinkKit(unittest.TestCase):

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    def relink(self, *options):
        relinked = os.path.join(self.folder, "permittivity")
        done = subprocess.run([os.path.join(KIT, "relink"), relinked] + list(options),
                              capture_output=True, text=True, timeout=300)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        return relinked, done.stdout

    def assert_same_program(self, relinked):
        with open(relinked, "rb") as mine, open(PROGRAM, "rb") as packaged:
            self.assertEqual(mine.read(), packaged.read(), "not the packaged program's bytes")
        data_file = os.path.join(self.folder, "materials.txt")
        with open(data_file, "w", encoding="ascii") as f:
            f.write(MATERIALS)
        runs = [([], "2.5 0.1\n"), (["-f", "tsv", "--humidity=0:100:50", data_file], ""),
                (["--version"], ""), (["--no-such-option"], "")]
        for arguments, standard_input in runs:
            with self.subTest(arguments=arguments):
                self.assertEqual(run(relinked, arguments, standard_input),
                                 run(PROGRAM, arguments, standard_input))
        output, errors, status = run(relinked, [], "2.5 0.1\n")
        self.assertEqual((output.decode(), errors, status),
                         (exact_reference.PROMPT + exact_reference.table(2.5, 0.1), b"", 0))

    def test_the_script_links_the_packaged_program_again(self):
        relinked, _ = self.relink()
        self.assertTrue(os.access(relinked, os.X_OK))
        self.assert_same_program(relinked)

    def test_a_c_library_named_with_its_folder_is_the_one_linked(self):
        compiler = os.environ.get("CXX", "c++")
        system_library = subprocess.run([compiler, "-print-file-name=libc.a"], check=True,
                                        capture_output=True, text=True).stdout.strip()
        own_build = os.path.join(self.folder, "glibc")
        os.mkdir(own_build)
        shutil.copy(system_library, own_build)
        relinked, trace = self.relink("-L", own_build, "-Wl,--trace")
        linked_libraries = [line for line in trace.splitlines() if "libc.a" in line]
        self.assertTrue(linked_libraries, trace)
        for line in linked_libraries:
            self.assertIn(os.path.join(own_build, "libc.a"), line)
        self.assert_same_program(relinked)

    def test_without_an_output_the_script_says_how_to_call_it(self):
        for arguments in ([], ["-L", "/usr/lib"]):
            done = subprocess.run([os.path.join(KIT, "relink")] + arguments,
                                  capture_output=True, text=True, timeout=60)
            self.assertEqual((done.returncode, done.stdout, done.stderr),
                             (2, "", "usage: relink OUTPUT [LINK OPTION...]\n"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
