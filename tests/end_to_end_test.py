"""End-to-end tests of the installed program: real processes, real standard
input, the whole output and the exit status.

Usage: end_to_end_test.py PROGRAM [TEST...] -- [EMULATOR...]

TEST names the cases to run, as unittest takes them (OnTerminal,
LostOutput.test_full_disk); all of them without one.

The expected tables come from exact_reference, worked out independently of
the program.
"""

import csv
import fcntl
import io
import itertools
import os
import platform
import pty
import random
import re
import resource
import select
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

import exact_reference


def program_command(argv):
    """The emulator, if any, followed by the program; and the tests named.
    The variables of an emulator that `cmake -E env` starts are set here
    instead, so that a signal sent to the program's process reaches the
    emulator itself (Wine makes SIGINT the console's Ctrl+C), not cmake."""
    separator = argv.index("--") if "--" in argv else len(argv)
    emulator = argv[separator + 1:]
    if emulator[1:3] == ["-E", "env"]:
        variables = list(itertools.takewhile(lambda argument: "=" in argument, emulator[3:]))
        os.environ.update(variable.split("=", 1) for variable in variables)
        emulator = emulator[3 + len(variables):]
    return emulator + [argv[1]], argv[2:separator]


PROGRAM, TESTS_NAMED = program_command(sys.argv)
# A Windows program: its line ends are CR LF, and at a console the command
# interpreter's own "pause" waits for the key.
ON_WINDOWS = PROGRAM[-1].lower().endswith(".exe")

PROMPT = exact_reference.PROMPT.encode()
ANSWER_TIMEOUT = 120  # seconds; only a hung program comes near it


def expected_table(real_text, loss_text):
    """What follows the prompt for a good input, as the program must write it."""
    return exact_reference.table(float(real_text), float(loss_text)).encode()


def temporary_folder(test):
    """A new folder, removed when `test` ends."""
    folder = tempfile.mkdtemp()
    test.addCleanup(shutil.rmtree, folder)
    return folder


def run(input_bytes, arguments=(), **popen_args):
    """Runs the program; returns (status, stdout, stderr), Windows line ends
    read as LF."""
    result = subprocess.run(PROGRAM + list(arguments), input=input_bytes, capture_output=True,
                            timeout=ANSWER_TIMEOUT, check=False, **popen_args)
    return (result.returncode, result.stdout.replace(b"\r\n", b"\n"),
            result.stderr.replace(b"\r\n", b"\n"))


class GoodInput(unittest.TestCase):
    def assert_table(self, input_bytes, real_text, loss_text):
        status, out, err = run(input_bytes)
        self.assertEqual(out, PROMPT + expected_table(real_text, loss_text), input_bytes)
        self.assertEqual(err, b"")
        self.assertEqual(status, 0)

    def test_worked_examples(self):
        status, out, _ = run(b"1 0\n")
        self.assertEqual(status, 0)
        rows = out.split(b"\n")
        self.assertEqual(rows[2], b"eps = 1 - i * 0")
        self.assertEqual(rows[5], b"0\t\t1\t0\t\t1\t0")
        self.assertTrue(rows[15].startswith(b"100\t\t2.78\t1.05\t\t"), rows[15])
        self.assertEqual(rows[16:], [b""], "no row after 100 %")
        self.assertEqual(run(b"3 4\n")[1].split(b"\n")[5], b"0\t\t3\t4\t\t2\t1")
        minus_four = run(b"-4 0\n")[1].split(b"\n")
        self.assertEqual(minus_four[2], b"eps = -4 - i * 0")
        self.assertEqual(minus_four[5], b"0\t\t-4\t0\t\t0\t2")

    def test_layouts_of_the_two_numbers(self):
        for layout in (b"2.5 0.1\n", b"2.5\n0.1\n", b"2.5\r\n0.1\r\n", b"\t2.5\t0.1",
                       b"\n\n 2.5\n\n\n 0.1 and then some text\nmore text\n"):
            with self.subTest(layout=layout):
                self.assert_table(layout, "2.5", "0.1")

    def test_many_magnitudes_and_roots_next_to_ties(self):
        generator = random.Random(20261220)
        count = 40 if ON_WINDOWS else 300
        for parts in (exact_reference.random_magnitudes(generator, count) +
                      exact_reference.roots_next_to_ties(generator, count)):
            with self.subTest(input=parts):
                self.assert_table(" ".join(parts).encode() + b"\n", *parts)

    def test_underflow_is_a_number(self):
        self.assert_table(b"1e-400 -1e-310\n", "1e-400", "-1e-310")

    def test_utf8_byte_order_mark_is_skipped(self):
        for text in (b"\xef\xbb\xbf2.5 0.1\r\n", b"\xef\xbb\xbf\r\n2.5\r\n0.1\r\n"):
            with self.subTest(text=text):
                self.assert_table(text, "2.5", "0.1")


class BadInput(unittest.TestCase):
    CASES = [
        # (input, the value named in the message, what the message shows as typed)
        (b"abc 1\n", b"eps'", b'"abc"'),
        (b"nan 0\n", b"eps'", b'"nan"'),
        (b"1 inf\n", b"eps''", b'"inf"'),
        (b"0x1p3 0\n", b"eps'", b'"0x1p3"'),
        (b"1,5 2,5\n", b"eps'", b'"1,5"'),
        (b"2.5 1,5\n", b"eps''", b'"1,5"'),
        (b"1e999 0\n", b"eps'", b'"1e999"'),
        (b"0 -1e999\n", b"eps''", b'"-1e999"'),
        (b"", b"eps'", b"ended"),
        (b"2.5", b"eps''", b"ended"),
        (b"1 " + b"9" * 5000 + b"\n", b"eps''", b'too long: "' + b"9" * 40 + b'..."'),
        (b"1 \x1b[31mred\n", b"eps''", b'"\\x1b[31mred"'),
    ]

    def test_message_on_standard_error_and_status_1(self):
        for input_bytes, name, typed in self.CASES:
            with self.subTest(input=input_bytes[:40]):
                status, out, err = run(input_bytes)
                self.assertEqual(status, 1)
                self.assertEqual(out, PROMPT, "nothing after the prompt")
                self.assertEqual(err.count(b"\n"), 1, err)
                self.assertTrue(err.endswith(b"\n"), err)
                self.assertIn(b"permittivity: " + name + b" is ", err)
                self.assertIn(typed, err)
                self.assertIn(b"; expected a decimal number ", err)

    def test_utf16_text_is_named_with_what_to_do(self):
        for encoding, name in (("utf-16-le", b"little"), ("utf-16-be", b"big")):
            with self.subTest(encoding=encoding):
                status, out, err = run("\ufeff2.5 0.1\r\n".encode(encoding))
                self.assertEqual((status, out), (1, PROMPT))
                self.assertEqual(err, b"permittivity: the input is UTF-16 text (" + name +
                                 b"-endian); save it as UTF-8 or ANSI text\n")
        # A mark anywhere but at the very start is no mark: just not a number.
        status, out, err = run(b" \xef\xbb\xbf2.5 0.1\n")
        self.assertEqual((status, out), (1, PROMPT))
        self.assertIn(b'eps\' is not a number: "\\xef\\xbb\\xbf2.5"', err)


SEE_HELP = b"; see 'permittivity --help'"


class CommandLine(unittest.TestCase):
    def test_help_tells_how_to_use_it_and_exits(self):
        status, out, err = run(b"", ["--help"])
        self.assertEqual((status, err), (0, b""))
        self.assertTrue(out.startswith(b"Usage: permittivity [OPTION]... [FILE]...\n"), out)
        for part in (b"standard input", b"echo 2.5 0.1 | permittivity", b"--version",
                     b"--format=FORMAT", b"--digits=N", b"--humidity=LIST", b"--columns=A,B",
                     b"--delimiter=C", b"--decimal-comma[=SIDE]", b"--decimal-point",
                     b"--skip=N", b"--comment=CHARS", b"--byte-order-mark", b"tan:B",
                     b"Sample,Dk,Df", b"tan_delta",
                     b"Exit status:\n  0 ", b"\n  1 ", b"\n  2 "):
            self.assertIn(part, out)
        self.assertNotIn(PROMPT, out)
        other_spellings = ["-h", "/?"] if ON_WINDOWS else ["-h"]
        for spelling in other_spellings:
            self.assertEqual(run(b"", [spelling]), (0, out, b""), spelling)
        self.assertEqual(b"/?" in out, ON_WINDOWS, "the help shows this platform's spellings")

    def test_the_longest_range_of_humidities_is_taken(self):
        status, out, err = run(b"2.5 0.1\n", ["-f", "tsv", "--humidity=0:100:0.01"])
        self.assertEqual((status, err), (0, b""))
        rows = csv_rows(out, "tsv")
        self.assertEqual(len(rows), 1 + 10001)
        self.assertEqual([rows[1][4], rows[2][4], rows[-1][4]], ["0", "0.01", "100"])

    def test_the_echo_keeps_six_digits_where_the_table_has_fewer(self):
        # sqrt(0.123456) = 0.35136...
        status, out, err = run(b"0.123456 0\n", ["-d", "3"])
        self.assertEqual((status, err), (0, b""))
        self.assertIn(b"\neps = 0.123456 - i * 0\n", out)
        self.assertIn(b"\n0\t\t0.123\t0\t\t0.351\t0\n", out)

    def test_version(self):
        self.assertEqual(run(b"", ["--version"]),
                         (0, b"permittivity " + os.environ["PERMITTIVITY_VERSION"].encode() +
                          b"\n", b""))

    def test_usage_errors_name_what_is_wrong_without_a_prompt(self):
        humidities = (b"; expected percents from 0 to 100, as FROM:TO:STEP (0:100:5, 100:0:-10) "
                      b"or as a list (35,65,75.3)")
        for arguments, message in (
                (["--verbose"], b'unknown option "--verbose"' + SEE_HELP),
                (["-x", "file"], b'unknown option "-x"' + SEE_HELP),
                (["--format"], b'option "--format" needs a value' + SEE_HELP),
                (["-d"], b'option "-d" needs a value' + SEE_HELP),
                (["--format=xml"], b'--format: "xml" is not a format; expected table, tsv or csv'),
                (["-f", "TSV"], b'--format: "TSV" is not a format; expected table, tsv or csv'),
                (["-d", "0"], b'--digits: "0" is not a number of digits; expected 1 to 17 or all'),
                (["--digits=18"],
                 b'--digits: "18" is not a number of digits; expected 1 to 17 or all'),
                (["--humidity=101"], b'--humidity: "101": 101 is above 100' + humidities),
                (["--humidity", "-5"], b'--humidity: "-5": -5 is below 0' + humidities),
                (["--humidity=0:100:0"], b'--humidity: "0:100:0": step 0' + humidities),
                (["--humidity=50:10:10"],
                 b'--humidity: "50:10:10": the step goes away from TO' + humidities),
                (["--humidity=abc"], b'--humidity: "abc": "abc" is not a number' + humidities),
                (["-c", "3"], b'--columns: "3" is not two columns; expected the fields of eps\' '
                 b'and eps\'\', by number from 1 or by the header\'s names, such as '
                 b'--columns=3,4 or --columns="e\',e\'\'"; the second as tan:B for a loss '
                 b'tangent (--columns="Dk,tan:Df"), as -B to negate it'),
                (["-c", "a,A"], b'--columns: "a,A" names one field twice; eps\' and eps\'\' are '
                 b'two fields'),
                (["--humidity=1.2.3"], b'--humidity: "1.2.3": "1.2.3" is not a number' + humidities),
                # Far beyond 100, and beyond 2^64 millionths: never wrapped.
                (["--humidity=18446744073759.551616"],
                 b'--humidity: "18446744073759.551616": 18446744073759.551616 is above 100' +
                 humidities),
                (["--delimiter=e"], b'--delimiter: "e" is not a delimiter; expected one character '
                 b'such as , or ; or |, tab or space'),
                (["--decimal-point", "--decimal-comma"],
                 b"--decimal-point and --decimal-comma: the input's numbers have one decimal "
                 b"separator; give one of them (--decimal-comma=out writes decimal commas for "
                 b"input with full stops)" + SEE_HELP)):
            with self.subTest(arguments=arguments):
                self.assertEqual(run(b"3 0.2\n", arguments),
                                 (2, b"", b"permittivity: " + message + b"\n"))


class WithFiles(unittest.TestCase):
    """Input files in a folder of their own."""

    def setUp(self):
        self.folder = temporary_folder(self)

    def file(self, name, contents):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(contents)
        return path


class Files(WithFiles):
    """FILE operands: each file's table, without a prompt, in the order given."""

    def test_the_input_that_is_the_output_is_refused_before_a_byte_is_written(self):
        # As the shell's >, >> and 1<> open it, in every format, named or as
        # standard input: the message, status 1, and the input as it was.
        original = b"note,eps1,eps2\nA,2.5,0.1\nB,2.6,0.1\nC,2,0\nD,3,0\n"
        for arguments in ([], ["-f", "tsv"], ["-f", "csv"]):
            for mode, flags in ((">", os.O_WRONLY | os.O_TRUNC), (">>", os.O_WRONLY | os.O_APPEND),
                                ("1<>", os.O_RDWR)):
                for standard in (False, True):
                    with self.subTest(arguments=arguments, mode=mode, standard_input=standard):
                        path = self.file("keep.csv", original)
                        name = b"(standard input)" if standard else path.encode()
                        output = os.open(path, flags)
                        try:
                            with open(path, "rb") as own_input:
                                result = subprocess.run(
                                    PROGRAM + arguments + ([] if standard else [path]),
                                    stdout=output, stderr=subprocess.PIPE,
                                    stdin=own_input if standard else subprocess.DEVNULL,
                                    timeout=ANSWER_TIMEOUT, check=False)
                        finally:
                            os.close(output)
                        emptied = mode == ">"
                        self.assertEqual(result.returncode, 1)
                        self.assertEqual(result.stderr.replace(b"\r\n", b"\n"),
                                         b"permittivity: " + name +
                                         b": input file is output file" +
                                         (b", emptied before it could be read" if emptied else b"")
                                         + b"\n")
                        with open(path, "rb") as written:
                            self.assertEqual(written.read(), b"" if emptied else original)

    def test_an_input_that_is_the_output_stops_the_whole_run(self):
        # The other inputs are not read either: their rows would go into it.
        good = self.file("good.txt", b"1 0\n")
        kept = self.file("kept.txt", b"2.5 0.1\n")
        with open(kept, "ab") as output:
            result = subprocess.run(PROGRAM + ["-f", "tsv", good, kept, "missing.txt"],
                                    stdout=output, stderr=subprocess.PIPE,
                                    stdin=subprocess.DEVNULL, timeout=ANSWER_TIMEOUT, check=False)
        self.assertEqual((result.returncode, result.stderr.replace(b"\r\n", b"\n")),
                         (1, b"permittivity: " + kept.encode() + b": input file is output file\n"))
        with open(kept, "rb") as written:
            self.assertEqual(written.read(), b"2.5 0.1\n")

    def test_dev_null_as_input_and_output_is_no_file_of_its_own(self):
        with open(os.devnull, "wb") as output:
            result = subprocess.run(PROGRAM + ["-f", "tsv", os.devnull], stdout=output,
                                    stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                    timeout=ANSWER_TIMEOUT, check=False)
        self.assertEqual((result.returncode, result.stderr), (0, b""))

    def test_standard_input_named_twice_reads_on(self):
        # As cat - - does: the second - starts where the first stopped, with
        # what the first read ahead and its line count.
        status, out, err = run(b"2.5 0.1\n3 4\n", ["-", "-"])
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(out, b"(standard input):1:\n" + expected_table("2.5", "0.1") +
                         b"\n(standard input):2:\n" + expected_table("3", "4"))
        status, out, err = run(b"1 0\n3 x\n", ["-f", "tsv", "--humidity=0", "-", "-"])
        self.assertEqual(status, 1)
        self.assertTrue(err.startswith(b"permittivity: (standard input):2: eps'' is not a number"),
                        err)

    def test_each_line_of_each_file_gets_its_table(self):
        first = self.file("first.txt", b"sample eps1 eps2\nPTFE 2.5 0.1\n\"Glass E\" 3 4\n")
        second = self.file("second.txt", b"\xef\xbb\xbf1\t0\r\n")
        status, out, err = run(b"", [first, second])
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(out, first.encode() + b":2: PTFE\n" + expected_table("2.5", "0.1") +
                         b"\n" + first.encode() + b":3: Glass E\n" + expected_table("3", "4") +
                         b"\n" + second.encode() + b":1:\n" + expected_table("1", "0"))

    def test_standard_input_as_dash_and_options_in_any_order(self):
        named = self.file("named.txt", b"3 4")
        status, out, err = run(b"1 0\n", [named, "--humidity=35,65", "-", "--digits", "9"])
        self.assertEqual((status, err), (0, b""))
        expected = b""
        for source, (real, loss) in ((named.encode() + b":1:\n", (3.0, 4.0)),
                                     (b"\n(standard input):1:\n", (1.0, 0.0))):
            expected += source + b"\neps = %s - i * %s\n" % (b"%.9g" % real, b"%.9g" % loss)
            expected += exact_reference.HEADER.encode()
            for h in (35, 65):
                expected += b"%d\t\t%.9g\t%.9g\t\t%.9g\t%.9g\n" % (
                    (h,) + exact_reference.row(real, loss, h))
        self.assertEqual(out, expected)

    def test_dashes_end_the_options(self):
        self.file("-f", b"1 0")
        status, out, err = run(b"", ["--", "-f"], cwd=self.folder)
        self.assertEqual((status, out, err), (0, b"-f:1:\n" + expected_table("1", "0"), b""))

    def test_a_missing_file_is_named_and_the_others_still_read(self):
        missing = os.path.join(self.folder, "missing.txt")
        bad = self.file("bad.txt", b"1 0x1p3\n")
        good = self.file("good.txt", b"1 0")
        status, out, err = run(b"", [missing, bad, good])
        self.assertEqual(status, 1)
        self.assertEqual(out, good.encode() + b":1:\n" + expected_table("1", "0"))
        self.assertEqual(err, b"permittivity: " + missing.encode() +
                         b": No such file or directory\npermittivity: " + bad.encode() +
                         b':1: eps\'\' is not a number: "0x1p3"; expected a decimal number with '
                         b"a full stop, such as 2.5 or -1.2e-3\n"
                         b"permittivity: 1 line could not be read\n")

    @unittest.skipIf(ON_WINDOWS, "a file named /? is for POSIX systems")
    def test_slash_question_is_a_file_here(self):
        self.assertEqual(run(b"", ["/?"]),
                         (1, b"", b"permittivity: /?: No such file or directory\n"))


class FileNames(WithFiles):
    """Names in any script reach the file system as they were given; on
    Windows through UTF-16, not the ANSI code page."""

    NAMES = ("ε_Probe.txt", "Проба.txt", "样品.txt", "my sample.txt",
             os.path.join("Messungen Δ", "probe.txt"))

    def test_each_file_is_read_by_the_name_given(self):
        # Spelt in the ANSI code page 1252, ε is e: a file of that name must
        # not be read instead.
        self.file("e_Probe.txt", b"9 0\n")
        os.mkdir(os.path.join(self.folder, "Messungen Δ"))
        for number, name in enumerate(self.NAMES, start=1):
            with self.subTest(name=name):
                self.file(name, b"%d 0\n" % number)
                status, out, err = run(None, ["-f", "csv", "--humidity=0", name],
                                       cwd=self.folder, stdin=subprocess.DEVNULL)
                self.assertEqual((status, err), (0, b""))
                self.assertEqual(out.split(b"\n")[1], name.encode() + b",1,%d,0,0,%d,0,0,%s,0" % (
                    number, number, {1: b"1", 2: b"1.4142135623730951", 3: b"1.7320508075688772",
                                     4: b"2", 5: b"2.23606797749979"}[number]))

    def test_a_missing_file_is_named_as_given(self):
        for name in self.NAMES:
            with self.subTest(name=name):
                status, _, err = run(None, [name], cwd=self.folder, stdin=subprocess.DEVNULL)
                self.assertEqual(status, 1)
                self.assertEqual(err, b"permittivity: " + name.encode() +
                                 b": No such file or directory\n")


@unittest.skipIf(ON_WINDOWS, "Windows names are UTF-16 text, not bytes")
class HostileNames(unittest.TestCase):
    """A name that could drive the terminal reaches it as escapes only."""

    def test_controls_and_formatting_characters_are_escaped_and_utf8_is_not(self):
        for name, shown in ((b"\x1b[2J.txt", rb"\x1b[2J.txt"), (b"\xc2\x9b" b"2J", rb"\xc2\x9b2J"),
                            (b"\x9b\xff.txt", rb"\x9b\xff.txt"),
                            (b"a\xe2\x80\xaetxt.exe", rb"a\xe2\x80\xaetxt.exe"),
                            ("é.txt".encode(), "é.txt".encode())):
            with self.subTest(name=name):
                status, _, err = run(None, [os.fsdecode(name)], stdin=subprocess.DEVNULL,
                                     cwd=tempfile.gettempdir())
                self.assertEqual(status, 1)
                self.assertEqual(err, b"permittivity: " + shown + b": No such file or directory\n")


def csv_rows(out, format_name):
    return list(csv.reader(io.StringIO(out.decode("utf-8")),
                           delimiter="\t" if format_name == "tsv" else ","))


DATA_HEADER = ["file", "line", "eps1_0", "eps2_0", "rh", "eps1", "eps2", "tan_delta", "n", "k"]


def shortest_text(value):
    """The shortest digits in Python's repr notation, without its ".0"."""
    text = repr(value)
    return text[:-2] if text.endswith(".0") else text


class DataFormats(WithFiles):
    """--format=tsv and csv: every material of every input, as rows for programs."""

    def assert_rows_exact(self, rows, materials, humidities):
        """Each field, read as a double, is exactly the reference's, and
        written as Python writes it. `materials` are (file, line, eps',
        eps'') with the parts as text."""
        self.assertEqual(rows[0], DATA_HEADER)
        self.assertEqual(len(rows) - 1, len(materials) * len(humidities))
        data = iter(rows[1:])
        for file_name, line, real, loss in materials:
            for h in humidities:
                fields = next(data)
                self.assertEqual(fields[:2] + [fields[4]], [file_name, str(line), str(h)])
                eps1, eps2, n, k = exact_reference.row(float(real), float(loss), h)
                expected = [float(real), float(loss), eps1, eps2,
                            exact_reference.loss_tangent(eps1, eps2), n, k]
                values = [float(fields[i]) for i in (2, 3, 5, 6, 7, 8, 9)]
                self.assertEqual([repr(v) for v in values], [repr(v) for v in expected],
                                 (real, loss, h, fields))
                self.assertEqual([fields[i] for i in (2, 3, 5, 6, 7, 8, 9)],
                                 [shortest_text(v) for v in expected])

    @unittest.skipIf(not os.path.exists("/dev/full"), "needs /dev/full")
    def test_a_full_device_is_said_and_a_closed_pipe_is_not(self):
        # On every platform: a full disk with its reason, once; a reader that
        # has gone (| head -c 100) ends the rows without a message.
        with open("/dev/full", "wb") as full:
            result = subprocess.run(PROGRAM + ["-f", "tsv"], input=LONG_RUN, stdout=full,
                                    stderr=subprocess.PIPE, timeout=ANSWER_TIMEOUT, check=False)
        self.assertEqual((result.returncode, result.stderr.replace(b"\r\n", b"\n")),
                         (1, b"permittivity: cannot write the output: No space left on device\n"))
        materials = self.file("materials.txt", LONG_RUN)
        process = subprocess.Popen(PROGRAM + ["-f", "tsv", materials], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(process.stderr.close)
        process.stdout.read(100)
        process.stdout.close()
        status = process.wait(timeout=ANSWER_TIMEOUT)
        self.assertIn(status, (1, -signal.SIGPIPE) if not ON_WINDOWS else (1,))
        self.assertEqual(process.stderr.read(), b"")

    @unittest.skipUnless(ON_WINDOWS, "line ends of Windows's own")
    def test_messages_to_a_file_end_their_lines_with_cr_lf(self):
        path = self.file("errors.txt", b"")
        with open(path, "wb") as errors:
            result = subprocess.run(PROGRAM + ["missing.txt", "-f", "tsv"],
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=errors, cwd=self.folder, timeout=ANSWER_TIMEOUT)
        self.assertEqual(result.returncode, 1)
        with open(path, "rb") as written:
            self.assertEqual(written.read(),
                             b"permittivity: missing.txt: No such file or directory\r\n")

    def test_a_thousand_humidities_give_a_thousand_rows(self):
        humidities = ",".join(str(i % 101) for i in range(1000))
        status, out, err = run(b"2.5 0.1\n", ["-f", "tsv", "--humidity=" + humidities])
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(out.count(b"\n"), 1 + 1000)

    def test_the_same_file_many_times_with_few_descriptors(self):
        # Each file is closed once read: 20 of them fit in 12 descriptors.
        if ON_WINDOWS:
            self.skipTest("needs ulimit -n")
        sample = self.file("sample.txt", b"1 0\n")
        result = subprocess.run(
            PROGRAM + ["-f", "tsv", "--humidity=0"] + [sample] * 20, capture_output=True,
            stdin=subprocess.DEVNULL, timeout=ANSWER_TIMEOUT, check=False,
            preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (12, 12)))
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(result.stdout.count(b"\n"), 1 + 20)

    def test_shortest_digits_are_written_as_python_writes_them(self):
        # The text, not only the value: fixed for decimal exponents from -4
        # to 15, as Python's repr (without its ".0").
        for typed, written in ((b"1234567", b"1234567"), (b"0.0004", b"0.0004"),
                               (b"1e5", b"100000"), (b"1e15", b"1000000000000000"),
                               (b"1e16", b"1e+16"), (b"0.00001", b"1e-05"),
                               (b"123456789012345678", b"1.2345678901234568e+17")):
            with self.subTest(typed=typed):
                status, out, _ = run(typed + b" 0\n", ["-f", "csv", "--humidity=0"])
                self.assertEqual(status, 0)
                self.assertEqual(out.split(b"\n")[1].split(b",")[2], written)

    def test_a_subnormal_smaller_part_is_rounded_on_its_own(self):
        # The larger part is decided fast, the smaller, 7.5e-324 exactly
        # halfway to nothing but for the larger's correction, by the exact test.
        status, out, _ = run(b"1 1.5e-323\n", ["-f", "csv", "--humidity=0"])
        self.assertEqual(status, 0)
        fields = out.split(b"\n")[1].split(b",")
        self.assertEqual(fields[8:], [b"1", b"5e-324"])

    def test_a_utf16_file_is_named_without_a_line(self):
        # The encoding is the file's, not a line's: no line number, in
        # either byte order.
        for mark, order in ((b"\xfe\xff\x00\x32", b"big"), (b"\xff\xfe\x32\x00", b"little")):
            with self.subTest(order=order):
                sample = self.file("sample.txt", mark)
                status, _, err = run(None, ["-f", "tsv", sample], stdin=subprocess.DEVNULL)
                self.assertEqual(status, 1)
                self.assertEqual(err, b"permittivity: " + sample.encode() +
                                 b": the input is UTF-16 text (" + order +
                                 b"-endian); save it as UTF-8 or ANSI text\n")

    def test_utf16_without_a_mark_is_refused_once_on_standard_input(self):
        # By its 0 bytes; and standard input named again does not read on
        # in the middle of what was refused.
        for text, order in (("2.5 0.1\n3 4\n".encode("utf-16-le"), b"little"),
                            ("2.5 0.1\n3 4\n".encode("utf-16-be"), b"big")):
            with self.subTest(order=order):
                status, out, err = run(text, ["-f", "tsv", "-", "-"])
                self.assertEqual((status, out.count(b"\n")), (1, 1))
                self.assertEqual(err, b"permittivity: (standard input): the input is UTF-16 text ("
                                 + order + b"-endian); save it as UTF-8 or ANSI text\n")

    def test_a_control_z_in_a_file_is_a_bad_line_not_its_end(self):
        # Files are read as bytes, on Windows too, where text mode would stop
        # at Ctrl+Z without a word.
        sample = self.file("sample.txt", b"1 0\n\x1a 0\n3 4\n")
        status, out, err = run(None, ["-f", "tsv", "--humidity=0", sample],
                               stdin=subprocess.DEVNULL)
        self.assertEqual(status, 1)
        self.assertIn(b"sample.txt:2: eps' is not a number: \"\\x1a\"", err)
        self.assertEqual(out.count(b"\n"), 3)

    def test_every_number_is_the_correctly_rounded_double(self):
        generator = random.Random(12)
        count = 60 if ON_WINDOWS else 300
        materials = (exact_reference.random_magnitudes(generator, count) +
                     exact_reference.roots_next_to_ties(generator, count))
        text = "\n".join("%s %s" % pair for pair in materials).encode()
        for format_name in ("tsv", "csv"):
            with self.subTest(format=format_name):
                status, out, err = run(text, ["--format=" + format_name])
                # eps'' below 0 is computed as given, with one warning and
                # the count.
                negative = [line for line, (_, loss) in enumerate(materials, 1)
                            if loss.startswith("-") and float(loss) < 0]
                warnings = err.split(b"\n")[:-1]
                self.assertEqual(status, 0)
                self.assertEqual(len(warnings), 2, err)
                self.assertTrue(warnings[0].startswith(
                    b"permittivity: (standard input):%d: eps'' is below 0 (" % negative[0]), err)
                self.assertEqual(warnings[1], b"permittivity: %d lines had eps'' below 0, "
                                 b"taken as it was" % len(negative))
                self.assert_rows_exact(
                    csv_rows(out, format_name),
                    [("-", line, real, loss) for line, (real, loss) in enumerate(materials, 1)],
                    exact_reference.HUMIDITIES)

    def test_several_files_and_humidities_and_digits(self):
        first = self.file("first.txt", b"2.5 0.1\n3 4\n")
        second = self.file("second.txt", b"\xef\xbb\xbf1 0\r\n")
        status, out, err = run(b"", ["-f", "csv", first, "--humidity=100:0:-5", second, "-d6"])
        self.assertEqual((status, err), (0, b""))
        rows = csv_rows(out, "csv")
        self.assertEqual(rows[0], DATA_HEADER)
        self.assertEqual(len(rows), 1 + 3 * 21)
        materials = [(first, 1, 2.5, 0.1), (first, 2, 3.0, 4.0), (second, 1, 1.0, 0.0)]
        for index, fields in enumerate(rows[1:]):
            name, line, real, loss = materials[index // 21]
            h = 100 - 5 * (index % 21)
            eps1, eps2, n, k = exact_reference.row(real, loss, h)
            self.assertEqual(fields, [name, str(line), "%.6g" % real, "%.6g" % loss, str(h)] + [
                "%.6g" % v
                for v in (eps1, eps2, exact_reference.loss_tangent(eps1, eps2), n, k)])

    def test_decimal_humidities_are_written_in_the_shortest_form(self):
        status, out, err = run(b"2.5 0.1\n", ["-f", "tsv", "--humidity=75.3,0:0.3:0.1"])
        self.assertEqual((status, err), (0, b""))
        rows = csv_rows(out, "tsv")
        self.assertEqual([fields[4] for fields in rows[1:]], ["75.3", "0", "0.1", "0.2", "0.3"])
        self.assert_rows_exact(rows, [("-", 1, "2.5", "0.1")], [75.3, 0, 0.1, 0.2, 0.3])

    def test_a_bad_line_names_the_file_and_line_and_the_rest_goes_on(self):
        bad = self.file("samples.txt", b"1 0\n3 4\n\n2.5 abc\n1 0\n")
        odd = self.file("odd.txt", b"1 0\n7\n")
        good = self.file("good.txt", b"3 4")
        missing = os.path.join(self.folder, "missing.txt")
        status, out, err = run(b"", ["--format=tsv", bad, missing, odd, good])
        self.assertEqual(status, 1)
        self.assert_rows_exact(csv_rows(out, "tsv"),
                               [(bad, 1, "1", "0"), (bad, 2, "3", "4"), (bad, 5, "1", "0"),
                                (odd, 1, "1", "0"), (good, 1, "3", "4")],
                               exact_reference.HUMIDITIES)
        expected = b"; expected a decimal number with a full stop, such as 2.5 or -1.2e-3"
        self.assertEqual(err.split(b"\n")[:-1], [
            b"permittivity: " + bad.encode() + b":4: eps'' is not a number: \"abc\"" + expected,
            b"permittivity: " + missing.encode() + b": No such file or directory",
            b"permittivity: " + odd.encode() + b":2: 1 field, but the first line has 2",
            b"permittivity: 2 lines could not be read"])

    def test_line_ends_are_the_platforms(self):
        result = subprocess.run(PROGRAM + ["-f", "tsv"], input=b"1 0\n", capture_output=True,
                                timeout=ANSWER_TIMEOUT, check=True)
        lines = result.stdout.split(b"\n")
        self.assertEqual(len(lines), 13)
        for line in lines[:-1]:
            self.assertEqual(line.endswith(b"\r"), ON_WINDOWS, line)

    @unittest.skipIf(ON_WINDOWS, "SIGPIPE is a POSIX signal")
    def test_a_closed_pipe_ends_it_quietly(self):
        big = self.file("big.txt", b"2.5 0.1\n" * 200000)
        process = subprocess.Popen(PROGRAM + ["-f", "tsv", big], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        process.stdout.readline()
        process.stdout.close()  # as `| head` does
        _, err = process.communicate(timeout=ANSWER_TIMEOUT)
        self.assertEqual(err, b"")
        self.assertEqual(process.returncode, -signal.SIGPIPE)
        # With SIGPIPE ignored, as some launchers leave it, the write fails
        # with EPIPE instead: no message either.
        process = subprocess.Popen(PROGRAM + ["-f", "tsv", big], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, restore_signals=False)
        process.stdout.readline()
        process.stdout.close()
        _, err = process.communicate(timeout=ANSWER_TIMEOUT)
        self.assertEqual((process.returncode, err), (1, b""))


class MeasurementFiles(WithFiles):
    """Files as instruments, spreadsheets and colleagues write them: one
    material a line, a header, names and other columns carried, nothing
    paired across lines or by place."""

    NUMBER = b"; expected a decimal number with a full stop, such as 2.5 or -1.2e-3"
    NAME_THEM = (b"say which with --columns=NAME,NAME, or --columns=NAME,tan:NAME for a loss "
                 b"tangent")
    # contents, options, then per row: line, carried fields, eps'(0),
    # eps''(0) as written; the messages after "permittivity: " (NAME first
    # where they start with :); status.
    CASES = (
        ("header", b"eps1 eps2\n2.5 0.1\n", [], [["2", "2.5", "0.1"]], [], 0),
        ("comment", b"# batch 3\n! touchstone\n2.5 0.1\n", [], [["3", "2.5", "0.1"]], [], 0),
        ("sample_name", b"PTFE 2.1 0.0004\nPE 2.3 0.0002\n", [],
         [["1", "PTFE", "2.1", "0.0004"], ["2", "PE", "2.3", "0.0002"]], [], 0),
        ("csv", b"2.5,0.1\n", [], [["1", "2.5", "0.1"]], [], 0),
        ("quoted_csv_header", b'"sample","eps\'","eps\'\'"\n"A, wet",3,4\n', [],
         [["2", "A, wet", "3", "4"]], [], 0),
        ("german_spreadsheet", b"Probe;eps';eps''\nA;2,5;0,1\n", ["--decimal-comma"],
         [["2", "A", "2,5", "0,1"]], [], 0),
        ("german_unasked", b"Probe;eps';eps''\nA;2,5;0,1\n", [], [],
         [b":2: eps' is not a number: \"2,5\"" + NUMBER +
          b"; for numbers such as 2,5, give --decimal-comma", b"1 line could not be read"], 1),
        # A Google Sheets export in a German locale quotes its decimal commas.
        ("german_google_sheets", b'A,"2,5","0,1"\n', ["-t,", "--decimal-comma"],
         [["1", "A", "2,5", "0,1"]], [], 0),
        ("decimal_commas_written", b"A 2.5 0.1\n", ["--decimal-comma=out"],
         [["1", "A", "2,5", "0,1"]], [], 0),
        ("cr_only", b"1 0\r\r3 4\rx 1\r", [], [["1", "1", "0"], ["3", "3", "4"]],
         [b":4: eps' is not a number: \"x\"" + NUMBER, b"1 line could not be read"], 1),
        ("byte_order_mark", b"\xef\xbb\xbfeps1\teps2\r\n1\t0\r\n", [], [["2", "1", "0"]], [], 0),
        ("field_count_change", b"A 1 0\nB 3\nC 3 4\n", [],
         [["1", "A", "1", "0"], ["3", "C", "3", "4"]],
         [b":2: 2 fields, but the first line has 3", b"1 line could not be read"], 1),
        ("id_column", b"1 2.5 0.1\n2 3 4\n", [], [],
         [b":1: 3 numbers in the line (field 1: 1, field 2: 2.5, field 3: 0.1); say which are "
          b"eps' and eps'' with --columns=A,B by their field numbers, or --columns=A,tan:B for a "
          b"loss tangent"], 1),
        ("analyser", b"name,frequency,eps',eps''\nA,1e9,2.5,0.1\n", ["--columns=3,4"],
         [["2", "A", "1e9", "2.5", "0.1"]], [], 0),
        ("analyser_by_names", b"f\tloss\treal\n1e9\t0.1\t2.5\n", ["-c", "real,loss"],
         [["2", "1e9", "2.5", "0.1"]], [], 0),
        # A laminate's dielectric constant and dissipation factor: eps'' is
        # Dk * Df, one IEEE multiplication, as Python's float makes it.
        ("Dk_Df", b"Sample,Dk,Df\nFR4,4.3,0.02\n", [], [["2", "FR4", "4.3", repr(4.3 * 0.02)]],
         [], 0),
        ("Dk_Df_given", b"Sample,A,B\nFR4,4.3,0.02\n", ["-c", "A,tan:B"],
         [["2", "FR4", "4.3", repr(4.3 * 0.02)]], [], 0),
        # eps'' given: the loss tangent is carried; the separator after the
        # last field adds no column.
        ("eps_loss_and_tangent", b"Freq[GHz];Er';Er'';tanD;\n0.5;4.3;0.086;0.02;\n", [],
         [["2", "0.5", "0.02", "4.3", "0.086"]], [], 0),
        ("header_unnamed", b"Sample,X,Y\nFR4,4.3,0.02\n", [], [],
         [b":1: the header does not say which fields are eps' and eps'' (eps': none; eps'': "
          b"none; loss tangent: none); " + NAME_THEM + b"; its fields: Sample, X, Y"], 1),
        ("ids_with_hash", b"Probe;eps';eps''\n#01;2,5;0,1\n#02;2,6;0,12\n", ["--decimal-comma"],
         [], [b": no material: 2 lines after the header began with #; if they are data, give "
              b"--comment=none"], 1),
        ("ids_with_hash_read", b"Probe;eps';eps''\n#01;2,5;0,1\n#02;2,6;0,12\n",
         ["--decimal-comma", "--comment=none"],
         [["2", "#01", "2,5", "0,1"], ["3", "#02", "2,6", "0,12"]], [], 0),
        ("preamble", b"Sample: PTFE sheet\nDate: 2026-11-03\nTemperature: 23.1 C\n"
         b"Freq;eps';eps''\n1e9;2.1;0.0004\n", [], [],
         [b":1: the header does not say which fields are eps' and eps'' (eps': none; eps'': "
          b"none; loss tangent: none); " + NAME_THEM + b"; its fields: Sample:, PTFE, sheet; "
          b"line 4 looks like the header: give --skip=3"], 1),
        ("preamble_skipped", b"Sample: PTFE sheet\nDate: 2026-11-03\nTemperature: 23.1 C\n"
         b"Freq;eps';eps''\n1e9;2.1;0.0004\n", ["--skip=3"], [["5", "1e9", "2.1", "0.0004"]],
         [], 0),
        ("units_and_empty_rows", b"f,eps',eps''\nHz,,\n,,\n1e9,2.5,0.1\n,,\n", [],
         [["4", "1e9", "2.5", "0.1"]], [], 0),
        # A German ceramic: 1.250 between ; may be 1.25 or 1250.
        ("ceramic_thousands", b"Probe;eps';eps''\nK-01;1.250;35\n", [], [],
         [b":2: eps' is \"1.250\": 1.25, or 1250 in thousands grouped by full stops; say which "
          b"with --decimal-comma (1.250 is 1250 and 1.234,5 is 1234.5) or --decimal-point "
          b"(full stops are decimals)"], 1),
        ("ceramic_thousands_read", b"Probe;eps';eps''\nK-01;1.250;35\nK-02;1.234,5;40\n",
         ["--decimal-comma"], [["2", "K-01", "1250", "35"], ["3", "K-02", "1234,5", "40"]], [], 0),
        ("ceramic_full_stops", b"Probe;eps';eps''\nK-01;1.250;35\n", ["--decimal-point"],
         [["2", "K-01", "1.25", "35"]], [], 0),
        # A typo on line 1 is a bad line, never a header.
        ("typo_on_line_1", b"1e999 2e999\n2.5 0.1\n", [], [["2", "2.5", "0.1"]],
         [b":1: eps' is out of range: \"1e999\"; expected a decimal number with a full stop, "
          b"between -1.79769e+308 and 1.79769e+308", b"1 line could not be read"], 1),
        # A bare quote in a field is what is left of a quoted field cut by a
        # line end.
        ("quote_cut_by_a_line_end", b'note,eps1,eps2\n"first part\nx",2.5,0.1\n', [], [],
         [b":2: a quoted field has no closing quote",
          b':3: a field holds a quote but does not start with one; a field with quotes is '
          b'quoted whole, as "a ""b"""', b"2 lines could not be read"], 1),
    )

    def test_files_as_they_come(self):
        for name, contents, options, rows, messages, status in self.CASES:
            with self.subTest(name=name):
                path = self.file(name + ".txt", contents)
                result, out, err = run(None, ["-f", "tsv", "--humidity=0"] + options + [path],
                                       stdin=subprocess.DEVNULL)
                self.assertEqual(result, status, err)
                written = csv_rows(out, "tsv")
                carried = len(written[0]) - len(DATA_HEADER)
                self.assertEqual([fields[1:4 + carried] for fields in written[1:]], rows)
                self.assertTrue(all(fields[0] == path for fields in written[1:]))
                expected = [b"permittivity: " + (path.encode() if m.startswith(b":") else b"") + m
                            for m in messages]
                self.assertEqual(err.split(b"\n")[:-1], expected)

    def test_a_carried_field_with_an_escape_is_shown_escaped_before_its_table(self):
        sample = self.file("esc.txt", b"A\x1b[2J\t2.5\t0.1\n")
        status, out, err = run(None, [sample], stdin=subprocess.DEVNULL)
        self.assertEqual((status, err), (0, b""))
        self.assertTrue(out.startswith(sample.encode() + b":1: A\\x1b[2J\n"), out)
        self.assertNotIn(b"\x1b", out)

    @unittest.skipIf(ON_WINDOWS, "needs /dev/null")
    def test_dev_null_is_no_input_that_is_the_output(self):
        with open(os.devnull, "wb") as null:
            process = subprocess.run(PROGRAM + ["-f", "tsv", os.devnull], stdin=subprocess.DEVNULL,
                                     stdout=null, stderr=subprocess.PIPE, check=False)
        self.assertEqual((process.returncode, process.stderr), (0, b""))

    def test_a_run_of_more_than_a_hundred_bad_lines_shows_a_hundred(self):
        # 50 files of 21 bad lines each: 100 messages, then a count for each
        # file and one for the run.
        names = [self.file("f%02d.txt" % i, b"x 1\n" * 21) for i in range(50)]
        status, out, err = run(None, ["-f", "tsv"] + names, stdin=subprocess.DEVNULL)
        lines = err.split(b"\n")[:-1]
        self.assertEqual(status, 1)
        self.assertEqual(len(lines), 100 + 50 + 1)
        self.assertEqual(lines[103:106], [
            b"permittivity: " + names[4].encode() + b":20: eps' is not a number: \"x\"" +
            self.NUMBER,
            b"permittivity: " + names[4].encode() + b": 1 line more could not be read",
            b"permittivity: " + names[5].encode() + b": 21 lines could not be read"])
        self.assertEqual(lines[-1], b"permittivity: 1050 lines could not be read")

    def test_a_bad_value_in_a_long_file_costs_its_line_only(self):
        lines = [b"%d.5 0.1" % i for i in range(10000)]
        lines[4] = b"NaN 0.1"
        sample = self.file("long.txt", b"\n".join(lines) + b"\n")
        status, out, err = run(None, ["-f", "csv", "--humidity=0", sample],
                               stdin=subprocess.DEVNULL)
        self.assertEqual(status, 1)
        rows = csv_rows(out, "csv")
        self.assertEqual(len(rows), 1 + 9999)
        self.assertEqual([fields[1] for fields in rows[4:6]], ["4", "6"])
        self.assertEqual(rows[-1][1:4], ["10000", "9999.5", "0.1"])
        self.assertEqual(err, b"permittivity: " + sample.encode() +
                         b":5: eps' is not a number: \"NaN\"" + self.NUMBER +
                         b"\npermittivity: 1 line could not be read\n")

    def test_the_programs_own_output_reads_back(self):
        sample = self.file("samples.csv", b"sample,eps',eps''\nPTFE,2.1,0.0004\n\"B, 2\",3,4\n")
        for format_name in ("tsv", "csv"):
            with self.subTest(format=format_name):
                _, first, _ = run(None, ["-f", format_name, sample], stdin=subprocess.DEVNULL)
                status, second, err = run(first, ["-f", format_name, "--humidity=0"])
                self.assertEqual((status, err), (0, b""))
                rows = csv_rows(second, format_name)
                # Its own columns come back under other names, as fields carried.
                self.assertEqual(rows[0], ["file", "line", "input_file", "input_line", "sample"] +
                                 ["input_" + name for name in DATA_HEADER[4:]] + DATA_HEADER[2:])
                self.assertEqual(len(rows), 1 + 2 * 11)
                for fields in rows[1:]:
                    self.assertIn([fields[4], fields[11], fields[12]],
                                  (["PTFE", "2.1", "0.0004"], ["B, 2", "3", "4"]))
                    self.assertEqual(fields[13], "0")

    @unittest.skipIf(ON_WINDOWS, "needs POSIX pipes with select")
    def test_rows_keep_up_with_a_slow_input(self):
        # As `tail -f log | permittivity -f tsv -`: each material's rows come
        # before the program waits for the next line.
        process = subprocess.Popen(PROGRAM + ["-f", "tsv", "--humidity=0", "-"],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        try:
            seen = b""
            for number, line in enumerate((b"2.5 0.1\n", b"3 4\n"), start=1):
                process.stdin.write(line)
                process.stdin.flush()
                seen = read_until(process.stdout.fileno(), None, seen,
                                  lambda seen, n=number: seen.count(b"\n") == 1 + n)
            self.assertTrue(seen.endswith(b"-\t2\t3\t4\t0\t3\t4\t1.3333333333333333\t2\t1\n"), seen)
        finally:
            process.stdin.close()
            process.stdout.close()
            process.stderr.close()
            process.wait(timeout=ANSWER_TIMEOUT)

    def test_messages_keep_their_place_among_the_rows(self):
        # With 2>&1 a message stands after the rows of the lines before it,
        # whether about a line or about a whole input.
        sample = self.file("sample.txt", b"1 0\nx 0\n3 4\n")
        missing = os.path.join(self.folder, "missing.txt")
        result = subprocess.run(PROGRAM + ["-f", "csv", "--humidity=0", sample, missing],
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=ANSWER_TIMEOUT, check=False)
        lines = [line.split(b",")[1:3] if not line.startswith(b"permittivity")
                 else line[:12] for line in result.stdout.replace(b"\r\n", b"\n").split(b"\n")]
        self.assertEqual(result.returncode, 1)
        self.assertEqual(lines, [[b"line", b"eps1_0"], [b"1", b"1"], b"permittivity", [b"3", b"3"],
                                 b"permittivity", b"permittivity", []])
        self.assertIn(b"missing.txt: No such file", result.stdout.split(b"\n")[4])


@unittest.skipIf(ON_WINDOWS, "needs POSIX descriptors")
class UnreadableInput(unittest.TestCase):
    def test_the_systems_reason_is_given(self):
        directory = os.open("/", os.O_RDONLY)
        try:
            status, out, err = run(None, stdin=directory)
        finally:
            os.close(directory)
        self.assertEqual((status, out), (1, PROMPT))
        self.assertEqual(err, b"permittivity: cannot read the input: Is a directory\n")
        result = subprocess.run(PROGRAM, capture_output=True, preexec_fn=lambda: os.close(0),
                                timeout=ANSWER_TIMEOUT, check=False)
        self.assertEqual((result.returncode, result.stdout), (1, PROMPT))
        self.assertEqual(result.stderr, b"permittivity: cannot read the input: Bad file descriptor\n")


class ScriptedUse(unittest.TestCase):
    """A script or another program drives it through pipes: no key wait."""

    def test_exits_without_waiting_while_the_input_stays_open(self):
        process = subprocess.Popen(PROGRAM, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        try:
            process.stdin.write(b"1 0\n")
            process.stdin.flush()
            status = process.wait(timeout=ANSWER_TIMEOUT)
            out = process.stdout.read().replace(b"\r\n", b"\n")
        finally:
            process.kill()
            process.wait()
            for stream in (process.stdin, process.stdout, process.stderr):
                stream.close()
        self.assertEqual(status, 0)
        self.assertEqual(out, PROMPT + expected_table("1", "0"))

    def test_output_ends_with_the_last_row_or_the_prompt(self):
        self.assertTrue(run(b"2.5 0.1\n")[1].endswith(b"\n100\t\t4.28\t1.15\t\t2.08708\t0.275505\n"))
        self.assertEqual(run(b"abc\n")[:2], (1, PROMPT))


# A data run of 2000 materials: 22,001 rows of tsv, about 2.2 MB.
LONG_RUN = b"".join(b"%d.5 0.1\n" % i for i in range(2000))


class WholeMaterials(unittest.TestCase):
    def assert_whole_materials(self, contents, earlier=b""):
        """`contents` is `earlier`, then the header and whole materials of
        the tsv format, each line ended as this platform ends it."""
        self.assertTrue(contents.startswith(earlier), contents[:200])
        line_end = b"\r\n" if ON_WINDOWS else b"\n"
        lines = contents[len(earlier):].split(line_end)
        self.assertEqual(lines[-1], b"", "ends with a whole row")
        self.assertEqual(lines[0], "\t".join(DATA_HEADER).encode())
        self.assertEqual((len(lines) - 2) % 11, 0, "whole materials")
        for line in lines[1:-1]:
            self.assertEqual(line.count(b"\t"), 9, line)
            self.assertNotIn(b"\r", line)


@unittest.skipIf(ON_WINDOWS or not os.path.exists("/dev/full"), "needs /dev/full")
class LostOutput(WholeMaterials):
    def test_full_disk(self):
        with open("/dev/full", "wb") as full:
            result = subprocess.run(PROGRAM, input=b"1 0\n", stdout=full, stderr=subprocess.PIPE,
                                    timeout=ANSWER_TIMEOUT, check=False)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr,
                         b"permittivity: cannot write the output: No space left on device\n")

    def test_one_message_for_a_lost_output_whatever_follows(self):
        # Two files: the run ends at the first lost write, in every format.
        folder = temporary_folder(self)
        names = []
        for name in ("one.txt", "two.txt"):
            names.append(os.path.join(folder, name))
            with open(names[-1], "wb") as f:
                f.write(b"1 0\n")
        for arguments in ([], ["-f", "tsv"], ["-f", "csv"]):
            with self.subTest(arguments=arguments):
                with open("/dev/full", "wb") as full:
                    result = subprocess.run(PROGRAM + arguments + names, stdout=full,
                                            stdin=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                            timeout=ANSWER_TIMEOUT, check=False)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr,
                                 b"permittivity: cannot write the output: No space left on device\n")

    def run_limited(self, limit, output, arguments=(), input_bytes=None, sigxfsz=signal.SIG_DFL,
                    stderr=subprocess.PIPE):
        """Runs a data run into the open file `output` under a file size
        limit of `limit` bytes, as `ulimit -f` sets it (SIGXFSZ at its
        default, as every shell leaves it, or as given)."""
        def limited():
            signal.signal(signal.SIGXFSZ, sigxfsz)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        return subprocess.run(PROGRAM + ["-f", "tsv"] + list(arguments),
                              input=LONG_RUN if input_bytes is None else input_bytes,
                              stdout=output, stderr=stderr, preexec_fn=limited,
                              timeout=ANSWER_TIMEOUT, check=False)

    @unittest.skipIf(not hasattr(resource, "RLIMIT_FSIZE"), "needs file size limits")
    def test_a_file_size_limit_leaves_whole_rows(self):
        # ulimit -f: the write past the limit fails with EFBIG (and SIGXFSZ
        # comes, unless ignored); the file is cut back to the end of the last
        # whole material, then the signal ends the program as it would have.
        folder = temporary_folder(self)
        path = os.path.join(folder, "out.tsv")
        for sigxfsz, status in ((signal.SIG_IGN, 1), (signal.SIG_DFL, -signal.SIGXFSZ)):
            for limit in (1024, 70000, 100000, 150000):
                with self.subTest(limit=limit, sigxfsz=sigxfsz):
                    with open(path, "wb") as output:
                        result = self.run_limited(limit, output, sigxfsz=sigxfsz)
                    self.assertEqual(result.returncode, status)
                    self.assertEqual(result.stderr,
                                     b"permittivity: cannot write the output: File too large\n")
                    with open(path, "rb") as written:
                        self.assert_whole_materials(written.read())

    @unittest.skipIf(not hasattr(resource, "RLIMIT_FSIZE"), "needs file size limits")
    def test_a_limit_within_the_header_leaves_the_file_as_it_was(self):
        # 10 bytes: the header is cut back whole, nothing is said to be
        # incomplete, written over (>) or appended to (>>); appended to 100
        # earlier bytes under 120, those stay.
        folder = temporary_folder(self)
        path = os.path.join(folder, "out.tsv")
        cases = ((10, b"", "wb"), (10, b"", "ab"), (120, b"e" * 99 + b"\n", "ab"))
        for limit, earlier, mode in cases:
            with self.subTest(limit=limit, mode=mode):
                with open(path, "wb") as f:
                    f.write(earlier)
                with open(path, mode) as output:
                    result = self.run_limited(limit, output)
                self.assertEqual((result.returncode, result.stderr),
                                 (-signal.SIGXFSZ,
                                  b"permittivity: cannot write the output: File too large\n"))
                with open(path, "rb") as written:
                    self.assertEqual(written.read(), earlier)

    @unittest.skipIf(not hasattr(resource, "RLIMIT_FSIZE"), "needs file size limits")
    def test_a_message_into_the_same_file_follows_the_last_whole_row(self):
        # > out 2>&1: the file is cut back and its offset moved back with
        # it, so the message follows the rows: no hole of NUL bytes.
        folder = temporary_folder(self)
        path = os.path.join(folder, "out.tsv")
        message = b"permittivity: cannot write the output: File too large\n"
        for limit in (70000, 100000, 150000):
            with self.subTest(limit=limit):
                with open(path, "wb") as output:
                    result = self.run_limited(limit, output, sigxfsz=signal.SIG_IGN,
                                              stderr=subprocess.STDOUT)
                self.assertEqual(result.returncode, 1)
                with open(path, "rb") as written:
                    contents = written.read()
                self.assertNotIn(b"\0", contents)
                self.assertTrue(contents.endswith(message), contents[-200:])
                self.assert_whole_materials(contents[:-len(message)])

    @unittest.skipIf(not hasattr(resource, "RLIMIT_FSIZE"), "needs file size limits")
    def test_a_file_written_over_keeps_the_bytes_the_program_did_not_write(self):
        # 1<> on a longer file: the rows go over its first bytes; the write
        # that fails cannot take them back, and the file keeps its length.
        folder = temporary_folder(self)
        path = os.path.join(folder, "other.txt")
        before = b"".join(b"x%05d\n" % i for i in range(340000 // 7))
        with open(path, "wb") as f:
            f.write(before)
        output = os.open(path, os.O_RDWR)
        try:
            result = self.run_limited(len(before) + 1000, output, sigxfsz=signal.SIG_IGN)
        finally:
            os.close(output)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, b"permittivity: cannot write the output: File too large; "
                         b"the last row written may be incomplete\n")
        with open(path, "rb") as written:
            self.assertEqual(len(written.read()), len(before))

    def test_a_signal_at_any_moment_ends_the_rows_on_a_whole_row(self):
        # SIGINT, SIGTERM and SIGHUP at random moments of a long run through
        # a slow reader: the program ends by the signal (or has finished),
        # and what came through is whole materials.
        assert_whole_rows_after_endings(
            self, [by_signal(number, -number)
                   for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)],
            trials=20 if len(PROGRAM) == 1 else 5)

    def start_long_run(self, stdout=subprocess.PIPE, preexec_fn=None):
        """A data run of a long file on its own, its messages to a pipe."""
        folder = temporary_folder(self)
        materials = os.path.join(folder, "materials.txt")
        with open(materials, "wb") as f:
            f.write(b"".join(b"%d.5 0.1\n" % i for i in range(20000)))
        process = subprocess.Popen(PROGRAM + ["-f", "tsv", materials], stdin=subprocess.DEVNULL,
                                   stdout=stdout, stderr=subprocess.PIPE, preexec_fn=preexec_fn)
        self.addCleanup(process.stderr.close)
        return process

    def test_a_signal_ends_the_rows_at_once_while_the_reader_stalls(self):
        # The pipe is full and its reader takes nothing more: the signal ends
        # the run on a whole row, without waiting for the reader.
        for signal_number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=signal_number):
                process = self.start_long_run()
                wait_until_blocked_in_write(process.pid)
                process.send_signal(signal_number)
                self.assertEqual(process.wait(timeout=ANSWER_TIMEOUT), -signal_number)
                out = process.stdout.read()
                process.stdout.close()
                self.assertEqual(process.stderr.read(), b"")
                self.assertTrue(out.endswith(b"\n"), out[-100:])
                self.assertEqual((out.count(b"\n") - 1) % 11, 0, "whole materials")

    def test_a_signal_ends_the_rows_at_once_on_a_terminal_with_its_output_stopped(self):
        # Ctrl+S at a terminal: the write waits before its first byte, and a
        # signal, interrupting it, ends the run there.
        controller, terminal = os.openpty()
        self.addCleanup(os.close, controller)
        termios.tcflow(terminal, termios.TCOOFF)
        process = self.start_long_run(stdout=terminal)
        os.close(terminal)
        wait_until_blocked_in_write(process.pid)
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=ANSWER_TIMEOUT), -signal.SIGTERM)
        self.assertEqual(process.stderr.read(), b"")

    def test_a_signal_the_caller_ignores_stays_ignored(self):
        # nohup: SIGHUP does not end the run, which writes every row.
        process = self.start_long_run(
            preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        out = process.stdout.read(100000)
        process.send_signal(signal.SIGHUP)
        out += process.stdout.read()
        process.stdout.close()
        self.assertEqual(process.wait(timeout=ANSWER_TIMEOUT), 0)
        self.assertEqual(out.count(b"\n"), 1 + 11 * 20000)

    def test_a_signal_while_the_input_is_awaited_ends_the_run_at_once(self):
        assert_ended_at_once_while_the_input_is_awaited(self, signal.SIGTERM, -signal.SIGTERM)

    def test_a_non_blocking_pipe_waits_for_its_reader(self):
        # A parent may leave O_NONBLOCK on the pipe: the program waits until
        # the reader takes more rather than fail with EAGAIN.
        read_end, write_end = os.pipe()
        os.set_blocking(write_end, False)
        materials = b"".join(b"%d.5 0.1\n" % i for i in range(2000))
        process = subprocess.Popen(PROGRAM + ["-f", "tsv"], stdin=subprocess.PIPE,
                                   stdout=write_end, stderr=subprocess.PIPE)
        os.close(write_end)
        process.stdin.write(materials)
        process.stdin.close()
        time.sleep(0.5)  # the pipe fills, and the writer must wait
        with os.fdopen(read_end, "rb") as reader:
            out = reader.read()
        self.assertEqual(process.wait(timeout=ANSWER_TIMEOUT), 0)
        self.assertEqual(process.stderr.read(), b"")
        process.stderr.close()
        self.assertEqual(out.count(b"\n"), 1 + 11 * 2000)

    def test_closed_standard_output(self):
        result = subprocess.run(PROGRAM, input=b"1 0\n", stderr=subprocess.PIPE,
                                preexec_fn=lambda: os.close(1), timeout=ANSWER_TIMEOUT,
                                check=False)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr,
                         b"permittivity: cannot write the output: Bad file descriptor\n")
        # A file read would take the closed descriptor: it is not the output.
        # Said before any row, also where the file gives none.
        for contents, arguments in ((b"1 0\n", []), (b"1 0\n", ["-f", "tsv"]), (b"# none\n", [])):
            with tempfile.NamedTemporaryFile(suffix=".txt") as sample:
                sample.write(contents)
                sample.flush()
                with self.subTest(contents=contents, arguments=arguments):
                    result = subprocess.run(PROGRAM + arguments + [sample.name],
                                            stdin=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                            preexec_fn=lambda: os.close(1),
                                            timeout=ANSWER_TIMEOUT, check=False)
                    self.assertEqual((result.returncode, result.stderr), (1, (
                        b"permittivity: cannot write the output: Bad file descriptor\n")))
                    sample.seek(0)
                    self.assertEqual(sample.read(), contents)


def windows_path(path):
    """`path` as a Windows program under Wine names it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


@unittest.skipUnless(ON_WINDOWS, "a handle that Windows opened, under Wine")
class LostOutputOnWindows(WholeMaterials):
    """An output file that the command interpreter opened, as every handle
    on Windows is (cmd's > and >>, a program's CreateFile): a failed write
    cuts it back to the last whole material."""

    def setUp(self):
        self.folder = temporary_folder(self)
        self.materials = os.path.join(self.folder, "materials.txt")
        with open(self.materials, "wb") as f:
            f.write(LONG_RUN)

    def run_in_cmd(self, redirection, limit=None):
        """A data run of the long input through cmd, its output redirected
        as `redirection` says (the paths in it as Windows paths), under a
        file size limit of `limit` bytes (SIGXFSZ ignored, so that the write
        past it fails), or none. Returns the status and what standard error
        got."""
        def limited():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        command = " ".join([windows_path(PROGRAM[-1]), "-f", "tsv", windows_path(self.materials),
                            redirection])
        result = subprocess.run(PROGRAM[:-1] + ["cmd", "/c", command], stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=ANSWER_TIMEOUT, check=False,
                                preexec_fn=limited if limit is not None else None)
        return result.returncode, result.stderr

    def assert_cut_back(self, path, stderr, reason=None, earlier=b"", rows=True):
        """One message, the output lost, without an "incomplete" remark
        (with `reason` where given); the file is `earlier`, then the header
        and whole materials (with `rows`) or nothing."""
        self.assertRegex(stderr, rb"\Apermittivity: cannot write the output: [^;\r\n]+\r\n\Z")
        if reason is not None:
            self.assertEqual(stderr, b"permittivity: cannot write the output: " + reason + b"\r\n")
        with open(path, "rb") as written:
            contents = written.read()
        if rows:
            self.assert_whole_materials(contents, earlier)
        else:
            self.assertEqual(contents, earlier)

    def test_a_file_size_limit_leaves_whole_materials(self):
        output = os.path.join(self.folder, "out.tsv")
        for limit in (1024, 70000, 100000, 150000):
            with self.subTest(limit=limit):
                status, stderr = self.run_in_cmd("> " + windows_path(output), limit)
                self.assertEqual(status, 1)
                self.assert_cut_back(output, stderr)

    def test_appended_to_earlier_bytes_those_stay(self):
        # >> on 101 bytes: under 120 even the header is taken back, under
        # 70000 the first whole materials stay after them.
        output = os.path.join(self.folder, "out.tsv")
        earlier = b"e" * 99 + b"\r\n"
        for limit in (120, 70000):
            with self.subTest(limit=limit):
                with open(output, "wb") as f:
                    f.write(earlier)
                status, stderr = self.run_in_cmd(">> " + windows_path(output), limit)
                self.assertEqual(status, 1)
                self.assert_cut_back(output, stderr, earlier=earlier, rows=limit > 120)

    def test_a_message_into_the_same_file_follows_the_last_whole_material(self):
        # > out 2>&1: the position moves back with the cut, no hole before
        # the message.
        output = os.path.join(self.folder, "out.tsv")
        status, _ = self.run_in_cmd("> " + windows_path(output) + " 2>&1", 100000)
        self.assertEqual(status, 1)
        with open(output, "rb") as written:
            contents = written.read()
        self.assertNotIn(b"\0", contents)
        message = re.search(rb"permittivity: cannot write the output: [^;\r\n]+\r\n\Z", contents)
        self.assertIsNotNone(message, contents[-200:])
        self.assert_whole_materials(contents[:message.start()])

    def small_disk(self, size):
        """A new file system of `size` bytes (tmpfs), unmounted when the test
        ends; skips the test where none can be mounted (not root)."""
        folder = tempfile.mkdtemp()
        self.addCleanup(os.rmdir, folder)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d" % size, "tmpfs", folder],
                                 capture_output=True, check=False)
        if mounted.returncode != 0:
            self.skipTest("cannot mount a small file system: %r" % mounted.stderr)
        # Lazily: on a loaded machine Wine's server can hold the output of a
        # program that has ended a moment longer, and the file system is busy
        # then; detached at once, it goes when that handle does.
        self.addCleanup(subprocess.run, ["umount", "--lazy", folder], check=True)
        return folder

    @unittest.skipUnless(shutil.which("mount") and os.geteuid() == 0, "mounts a small disk")
    def test_a_full_disk_leaves_whole_materials(self):
        for size in (8192, 65536, 135168, 204800):
            with self.subTest(size=size):
                output = os.path.join(self.small_disk(size), "out.tsv")
                status, stderr = self.run_in_cmd("> " + windows_path(output))
                self.assertEqual(status, 1)
                self.assert_cut_back(output, stderr, reason=b"No space left on device")

    @unittest.skipUnless(shutil.which("mount") and os.geteuid() == 0, "mounts a small disk")
    def test_a_descriptor_that_wine_cannot_cut_says_so(self):
        # Wine makes the handles of a POSIX parent's descriptors so that
        # they cannot be cut: the message then says that the last row may be
        # incomplete, and so it is.
        output = os.path.join(self.small_disk(65536), "out.tsv")
        with open(output, "wb") as out:
            result = subprocess.run(PROGRAM + ["-f", "tsv", self.materials], stdout=out,
                                    stdin=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                    timeout=ANSWER_TIMEOUT, check=False)
        self.assertEqual((result.returncode, result.stderr),
                         (1, b"permittivity: cannot write the output: No space left on device; "
                          b"the last row written may be incomplete\r\n"))


def assert_whole_rows_after_endings(test, endings, trials):
    """Ends a long data run through a slow reader at random moments in each
    way of `endings`, (name, command, end, status): `command` runs the
    program, given its arguments, and end(process) ends it. The program ends
    with `status` (or has finished), and what came through is whole
    materials."""
    materials = os.path.join(temporary_folder(test), "materials.txt")
    with open(materials, "wb") as f:
        f.write(b"".join(b"%d.5 0.1\n" % i for i in range(20000)))
    moments = random.Random(1811)
    for name, command, end, status in endings:
        for _ in range(trials):
            with test.subTest(ending=name):
                process = subprocess.Popen(command(["-f", "tsv", materials]),
                                           stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                           stderr=subprocess.DEVNULL)
                out = process.stdout.read(moments.randrange(1, 300000))
                end(process)
                while True:  # a slow reader: a block at a time, with pauses
                    chunk = process.stdout.read(65536)
                    if not chunk:
                        break
                    out += chunk
                    time.sleep(0.001)
                process.stdout.close()
                process.stdin.close()
                test.assertIn(process.wait(timeout=ANSWER_TIMEOUT), (status, 0))
                test.assertTrue(out.endswith(b"\n"), out[-100:])
                test.assertEqual((out.count(b"\n") - 1) % 11, 0, "whole materials")


def by_signal(signal_number, status):
    """An ending of assert_whole_rows_after_endings: the program run as it
    is, and `signal_number` sent to it."""
    return (signal.Signals(signal_number).name, lambda arguments: PROGRAM + arguments,
            lambda process: process.send_signal(signal_number), status)


def assert_ended_at_once_while_the_input_is_awaited(test, signal_number, status):
    """A data run waits for more of its standard input, its rows so far
    written: `signal_number` ends it at once with `status`, nothing more
    written."""
    process = subprocess.Popen(PROGRAM + ["-f", "tsv", "--humidity=0", "-"],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    try:
        process.stdin.write(b"2.5 0.1\n")
        process.stdin.flush()
        seen = read_until(process.stdout.fileno(), None,
                          found=lambda seen: seen.count(b"\n") == 2)
        process.send_signal(signal_number)
        test.assertEqual(process.wait(timeout=ANSWER_TIMEOUT), status)
        test.assertEqual(process.stdout.read(), b"")
        test.assertEqual(process.stderr.read(), b"")
        test.assertEqual(seen.split(b"\n")[1].split(b"\t")[:4], [b"-", b"1", b"2.5", b"0.1"])
    finally:
        for stream in (process.stdin, process.stdout, process.stderr):
            stream.close()


# Ctrl+C ends a Windows program with STATUS_CONTROL_C_EXIT, of which a POSIX
# parent sees the low byte.
CTRL_C_STATUS = 0xC000013A & 0xFF


@unittest.skipUnless(ON_WINDOWS, "Wine makes SIGINT the console's Ctrl+C event")
class CtrlCOnWindows(unittest.TestCase):
    """Ctrl+C as Wine gives it to a Windows program: the console's event, on
    a thread of its own, for SIGINT."""

    def test_ctrl_c_at_any_moment_ends_the_rows_on_a_whole_row(self):
        assert_whole_rows_after_endings(self, [by_signal(signal.SIGINT, CTRL_C_STATUS)],
                                        trials=10)

    @unittest.skipUnless(os.environ.get("CONSOLE_PARENT"), "needs console_parent.exe")
    def test_ctrl_break_and_a_closed_window_end_the_rows_on_a_whole_row(self):
        # Given as the console gives them, by a parent in the same console.
        def from_console_parent(event):
            return lambda arguments: (PROGRAM[:-1] + [os.environ["CONSOLE_PARENT"], str(event),
                                                      windows_path(PROGRAM[-1])] + arguments)

        def give_event(process):
            process.stdin.write(b"\n")
            process.stdin.flush()

        assert_whole_rows_after_endings(
            self, [(name, from_console_parent(event), give_event, CTRL_C_STATUS)
                   for name, event in (("Ctrl+Break", 1), ("window closed", 2), ("Ctrl+C", 0))],
            trials=5)

    def test_ctrl_c_while_the_input_is_awaited_ends_the_run_at_once(self):
        assert_ended_at_once_while_the_input_is_awaited(self, signal.SIGINT, CTRL_C_STATUS)


# The system call write(2) by its number, as /proc/PID/syscall shows the one
# a process is blocked in (under qemu-user, the host's).
WRITE_SYSCALLS = {"x86_64": 1, "aarch64": 64}


def wait_until_blocked_in_write(pid):
    """Returns once process `pid` waits in a write: the state a signal must
    then interrupt. Where the system does not show it, at once."""
    number = WRITE_SYSCALLS.get(platform.machine())
    path = "/proc/%d/syscall" % pid
    if number is None or not os.path.exists(path):
        return
    deadline = time.monotonic() + ANSWER_TIMEOUT
    while True:
        with open(path) as syscall:
            fields = syscall.read().split()
        if fields and fields[0] == str(number):
            return
        if time.monotonic() > deadline:
            raise AssertionError("never blocked in a write: %r" % fields)
        time.sleep(0.01)


def pipe_holds(fd):
    """How many bytes wait in the pipe read by `fd`."""
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def read_until(fd, marker, seen=b"", found=None):
    """Reads from `fd` until `marker` appears, or until `found(seen)`;
    returns all read so far."""
    found = found or (lambda seen: marker in seen)
    deadline = time.monotonic() + ANSWER_TIMEOUT
    while not found(seen):
        remaining = deadline - time.monotonic()
        if remaining <= 0 or not select.select([fd], [], [], remaining)[0]:
            raise AssertionError("timed out waiting for %r; got %r" % (marker, seen[-300:]))
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # EIO: the other side is closed
            chunk = b""
        if not chunk:
            raise AssertionError("output ended before %r; got %r" % (marker, seen[-300:]))
        seen += chunk
    return seen


class PromptFirst(unittest.TestCase):
    def test_prompt_is_written_before_the_input_is_read(self):
        process = subprocess.Popen(PROGRAM, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        try:
            seen = read_until(process.stdout.fileno(), b"i*eps'':")
            self.assertTrue(PROMPT.startswith(seen.replace(b"\r\n", b"\n")), seen)
            out, err = process.communicate(b"1 0\n", timeout=ANSWER_TIMEOUT)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        self.assertEqual(process.returncode, 0)
        self.assertEqual(err, b"")
        self.assertIn(b"100\t\t2.78\t1.05", out)


PRESS_ANY_KEY = b"Press any key to continue . . ."
LAST_ROW_FOR_1_0 = b"100\t\t2.78\t1.05\t\t1.69583\t0.309583"


class OnTerminal(unittest.TestCase):
    """The program on a pseudo-terminal, as a user at a console runs it."""

    def start(self, arguments=(), output_file=None, core_dumps=True, input_bytes=None,
              command=None):
        if input_bytes is not None:
            input_read, input_write = os.pipe()
            os.write(input_write, input_bytes)
            os.close(input_write)
        self.pid, self.terminal = pty.fork()
        if self.pid == 0:  # the child: the program, with the terminal as its console
            try:
                if output_file is not None:
                    os.dup2(os.open(output_file, os.O_WRONLY | os.O_CREAT | os.O_TRUNC), 1)
                if input_bytes is not None:
                    os.dup2(input_read, 0)
                if not core_dumps:
                    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                command = command or PROGRAM + list(arguments)
                os.execvp(command[0], command)
            finally:
                os._exit(127)
        if input_bytes is not None:
            os.close(input_read)
        self.addCleanup(self.end_child)
        self.addCleanup(os.close, self.terminal)
        self.cooked = termios.tcgetattr(self.terminal)
        self.seen = b""

    def end_child(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass

    def exit_status(self):
        _, status = os.waitpid(self.pid, 0)
        return status

    def still_waiting_after(self, seconds):
        time.sleep(seconds)
        return os.waitpid(self.pid, os.WNOHANG) == (0, 0)

    def assert_exited_with(self, status, code):
        self.assertTrue(os.WIFEXITED(status) and os.WEXITSTATUS(status) == code, status)


class StandardInputTwiceAtTerminal(OnTerminal):
    @unittest.skipIf(ON_WINDOWS, "Wine's console reads keys in raw mode")
    def test_standard_input_named_twice_at_a_terminal_ends_at_one_end_of_input(self):
        # As cat - - does at a terminal... but the end stays the end: one
        # Ctrl+D ends the second - too, which reads on where the first
        # stopped: the material typed is read once.
        self.start(["-f", "tsv", "--humidity=0", "-", "-"])
        os.write(self.terminal, b"2.5 0.1\r")
        seen = read_until(self.terminal, b"-\t1\t2.5\t0.1\t0\t")
        os.write(self.terminal, b"\x04")
        # A window of its own: the rows wait for a key to be read.
        seen = read_until(self.terminal, PRESS_ANY_KEY, seen)
        wait_for_raw_mode(self.terminal)
        os.write(self.terminal, b"k")
        self.assert_exited_with(self.exit_status(), 0)
        self.assertEqual(seen.count(b"\t2.5\t0.1\t0\t"), 1, seen)


class OutputRedirectedAtTerminal(OnTerminal):
    def test_output_redirected_to_a_file_neither_waits_nor_prompts_for_a_key(self):
        folder = temporary_folder(self)
        output_file = os.path.join(folder, "out.txt")
        self.start(output_file=output_file)
        if ON_WINDOWS:  # Wine's console reads keys once it has the terminal in raw mode
            wait_for_raw_mode(self.terminal)
        os.write(self.terminal, b"1 0\r")
        self.assert_exited_with(self.exit_status(), 0)
        with open(output_file, "rb") as written:
            self.assertEqual(written.read().replace(b"\r\n", b"\n"),
                             PROMPT + expected_table("1", "0"))


@unittest.skipIf(ON_WINDOWS, "the Windows program waits through the command interpreter")
class KeyWaitOnTerminal(OnTerminal):
    def start_and_reach_the_wait(self, numbers, **start_args):
        self.start(**start_args)
        self.seen = read_until(self.terminal, b"i*eps'':")
        os.write(self.terminal, numbers)
        self.seen = read_until(self.terminal, PRESS_ANY_KEY, self.seen)
        wait_for_raw_mode(self.terminal)

    def test_a_new_key_ends_the_wait_and_the_terminal_is_restored(self):
        # "q" is typed ahead, before the wait begins: it must not count.
        self.start_and_reach_the_wait(b"1 0 rest of the line\nq")
        self.assertIn(LAST_ROW_FOR_1_0 + b"\r\n" + PRESS_ANY_KEY, self.seen)
        self.assertTrue(self.still_waiting_after(0.5), "ended without a new key")
        os.write(self.terminal, b"k")
        self.seen = read_until(self.terminal, PRESS_ANY_KEY + b"\r\n", self.seen)
        self.assert_exited_with(self.exit_status(), 0)
        self.assertTrue(self.seen.endswith(PRESS_ANY_KEY + b"\r\n"), "the key is not echoed")
        self.assertEqual(termios.tcgetattr(self.terminal), self.cooked)

    def test_stop_and_continue_during_the_wait_take_the_terminal_again(self):
        self.start_and_reach_the_wait(b"3 4\n")
        os.kill(self.pid, signal.SIGSTOP)
        _, status = os.waitpid(self.pid, os.WUNTRACED)
        self.assertTrue(os.WIFSTOPPED(status), status)
        # Meanwhile the terminal is set back to line mode, as a shell does.
        termios.tcsetattr(self.terminal, termios.TCSANOW, self.cooked)
        os.kill(self.pid, signal.SIGCONT)
        wait_for_raw_mode(self.terminal)
        os.write(self.terminal, b"k")
        self.assert_exited_with(self.exit_status(), 0)
        self.assertEqual(termios.tcgetattr(self.terminal), self.cooked)

    def test_a_stop_signal_at_any_moment_after_the_key_leaves_the_terminal_as_it_was(self):
        # The key ends the wait, which puts the terminal back; a SIGTSTP then
        # must not put the wait's mode back. Each trial sends it a random
        # number of microseconds after the key; the race needs many.
        trials = 3000 if len(PROGRAM) == 1 else 200  # fewer under an emulator
        moments = random.Random(1868)
        folder = temporary_folder(self)
        sample = os.path.join(folder, "sample.txt")
        with open(sample, "wb") as f:
            f.write(b"1 0\n")
        left_raw = 0
        for _ in range(trials):
            # The terminal's modes as the user has them, taken before the
            # program starts: once it runs, it may have set the wait's.
            pid, terminal, program_terminal, cooked = fork_on_own_terminal(PROGRAM + [sample])
            try:
                read_until(terminal, PRESS_ANY_KEY)
                wait_for_raw_mode(terminal)
                os.write(terminal, b"k")
                moment = time.perf_counter() + moments.uniform(0, 0.0003)
                while time.perf_counter() < moment:  # finer than sleep
                    pass
                try:
                    os.kill(pid, signal.SIGTSTP)
                except ProcessLookupError:
                    pass
                _, status = os.waitpid(pid, 0)
                self.assert_exited_with(status, 0)
                left_raw += termios.tcgetattr(terminal) != cooked
            finally:
                os.close(program_terminal)
                os.close(terminal)
        self.assertEqual(left_raw, 0, "of %d trials" % trials)

    def test_a_key_that_sends_several_bytes_ends_the_wait_once(self):
        # The up arrow's three bytes: none is left for the shell to read.
        pid, terminal, program_terminal, cooked = fork_on_own_terminal(PROGRAM)
        self.addCleanup(os.close, terminal)
        self.addCleanup(os.close, program_terminal)
        read_until(terminal, b"i*eps'':")
        os.write(terminal, b"3 4\n")
        read_until(terminal, PRESS_ANY_KEY)
        wait_for_raw_mode(terminal)
        os.write(terminal, b"\x1b[A")
        _, status = os.waitpid(pid, 0)
        self.assert_exited_with(status, 0)
        self.assertEqual(termios.tcgetattr(terminal), cooked)
        self.assertEqual(pipe_holds(program_terminal), 0, "bytes left unread")

    def test_ctrl_z_is_a_key_in_a_window_of_its_own(self):
        # No shell waits to take the terminal back: it ends the wait, with
        # the wait line written once.
        self.start_and_reach_the_wait(b"3 4\n")
        os.write(self.terminal, b"\x1a")
        seen = read_until_exit(self.terminal, self.seen)
        self.assert_exited_with(self.exit_status(), 0)
        self.assertEqual(seen.count(PRESS_ANY_KEY), 1)
        self.assertEqual(termios.tcgetattr(self.terminal), self.cooked)

    def test_end_of_input_key_ends_the_wait(self):
        self.start_and_reach_the_wait(b"3 4\n")
        os.write(self.terminal, b"\x04")  # Ctrl+D, end of input in line mode
        self.assert_exited_with(self.exit_status(), 0)
        self.assertEqual(termios.tcgetattr(self.terminal), self.cooked)

    def test_signals_end_the_wait_by_that_signal_and_restore_the_terminal(self):
        for name, deliver in (("SIGINT", lambda: os.write(self.terminal, b"\x03")),
                              ("SIGQUIT", lambda: os.write(self.terminal, b"\x1c")),
                              ("SIGTERM", lambda: os.kill(self.pid, signal.SIGTERM)),
                              ("SIGHUP", lambda: os.kill(self.pid, signal.SIGHUP))):
            with self.subTest(signal=name):
                self.start_and_reach_the_wait(b"3 4\n", core_dumps=False)
                deliver()
                status = self.exit_status()
                self.assertTrue(os.WIFSIGNALED(status), status)
                self.assertEqual(os.WTERMSIG(status), getattr(signal, name))
                self.assertEqual(termios.tcgetattr(self.terminal), self.cooked)

    def test_one_end_of_input_key_at_the_prompt_ends_the_input(self):
        self.start()
        read_until(self.terminal, b"i*eps'':")
        os.write(self.terminal, b"\x04")  # Ctrl+D, once
        seen = read_until(self.terminal, PRESS_ANY_KEY)
        self.assertIn(b"eps' is missing", seen)
        wait_for_raw_mode(self.terminal)
        os.write(self.terminal, b"k")
        self.assert_exited_with(self.exit_status(), 1)

    def test_bad_input_still_waits(self):
        self.start_and_reach_the_wait(b"abc\n")
        os.write(self.terminal, b" ")
        self.assert_exited_with(self.exit_status(), 1)

    def test_help_version_usage_errors_and_rows_wait_in_a_window_of_their_own(self):
        # xterm -e permittivity --help: the window stays until it is read.
        sample = os.path.join(temporary_folder(self), "sample.txt")
        with open(sample, "wb") as f:
            f.write(b"1 0\n")
        for arguments, shown, code in ((["--bogus"], b'unknown option "--bogus"', 2),
                                       (["--help"], b"Exit status:", 0),
                                       (["--version"], b"permittivity ", 0),
                                       (["-f", "tsv", "--humidity=0", sample],
                                        b"\t1\t0\t0\t1\t0\t0\t1\t0\r\n", 0)):
            with self.subTest(arguments=arguments):
                self.start(arguments)
                seen = read_until(self.terminal, PRESS_ANY_KEY)
                self.assertIn(shown, seen)
                self.assertLess(seen.index(shown), seen.index(PRESS_ANY_KEY))
                self.assertNotIn(b"i*eps'':", seen, "no prompt")
                wait_for_raw_mode(self.terminal)
                self.assertTrue(self.still_waiting_after(0.2), "ended without a key")
                os.write(self.terminal, b"k")
                self.assert_exited_with(self.exit_status(), code)

    def test_a_program_that_does_not_lead_the_session_does_not_wait(self):
        # sh leads the terminal's session here, as a shell at a prompt does;
        # the command after the program keeps sh from exec'ing it. Nor does
        # a program that leads a session of its own, started by setsid at
        # the shell's terminal: the terminal's session is the shell's.
        sample = os.path.join(temporary_folder(self), "sample.txt")
        with open(sample, "wb") as f:
            f.write(b"1 0\n")
        for prefix, arguments, code in (([], [], 0), ([], ["--help"], 0), ([], ["--bogus"], 2),
                                        ([], ["-f", "tsv", sample], 0),
                                        (["setsid", "-w"], [sample], 0)):
            with self.subTest(prefix=prefix, arguments=arguments):
                self.start(command=["sh", "-c", shlex.join(prefix + PROGRAM + arguments) +
                                    '; exit "$?"'])
                if not arguments:
                    read_until(self.terminal, b"i*eps'':")
                    os.write(self.terminal, b"1 0\n")
                seen = read_until_exit(self.terminal)
                self.assert_exited_with(self.exit_status(), code)
                self.assertNotIn(PRESS_ANY_KEY, seen)
                self.assertEqual(termios.tcgetattr(self.terminal), self.cooked)
                if not arguments or prefix:
                    self.assertTrue(seen.endswith(LAST_ROW_FOR_1_0 + b"\r\n"), seen[-200:])

    def test_a_file_shows_its_table_and_waits(self):
        with tempfile.NamedTemporaryFile(suffix=".txt") as sample:
            sample.write(b"1 0\n")
            sample.flush()
            self.start([sample.name])
            seen = read_until(self.terminal, PRESS_ANY_KEY)
            self.assertNotIn(b"i*eps''", seen, "no prompt")
            self.assertIn(LAST_ROW_FOR_1_0 + b"\r\n" + PRESS_ANY_KEY, seen)
            wait_for_raw_mode(self.terminal)
            os.write(self.terminal, b"k")
            self.assert_exited_with(self.exit_status(), 0)


@unittest.skipIf(ON_WINDOWS, "Windows names are UTF-16 text, not bytes")
class DataRowsAtTerminal(OnTerminal):
    """Text fields reach a terminal as escapes only, as ls shows names: the
    data rows of a hostile file cannot drive it. Files and pipes get them
    as they were read."""

    # OSC 52 puts "rm -rf ~" into a terminal's clipboard; CSI 2J clears it.
    CLIPBOARD = b"\x1b]52;c;cm0gLXJmIH4=\x07"

    def test_control_characters_in_names_and_fields_are_escaped(self):
        folder = temporary_folder(self)
        sample = os.path.join(os.fsencode(folder), b"\x1b[2J.tsv")
        with open(sample, "wb") as f:
            f.write(b"sample\x1b[31m\teps'\teps''\n" + self.CLIPBOARD + b" \xc3\xa9\t2.5\t0.1\n")
        arguments = ["-f", "tsv", "--humidity=0", os.fsdecode(sample)]
        # sh leads the session: no wait after the rows.
        self.start(command=["sh", "-c", shlex.join(PROGRAM + arguments) + '; exit "$?"'])
        seen = read_until_exit(self.terminal)
        self.assert_exited_with(self.exit_status(), 0)
        lines = seen.split(b"\r\n")
        self.assertEqual(lines[0].split(b"\t")[:3], [b"file", b"line", rb"sample\x1b[31m"])
        self.assertEqual(lines[1].split(b"\t")[:5], [
            sample.replace(b"\x1b", rb"\x1b"), b"2", rb"\x1b]52;c;cm0gLXJmIH4=\x07 " +
            "é".encode(), b"2.5", b"0.1"])
        self.assertEqual(lines[2:], [b""])
        # To a pipe, as they were.
        status, out, err = run(None, arguments, stdin=subprocess.DEVNULL)
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(out.split(b"\n")[1].split(b"\t")[:3],
                         [sample, b"2", self.CLIPBOARD + b" \xc3\xa9"])


def read_until_exit(terminal, seen=b""):
    """All the program writes to the terminal until it closes it."""
    while True:
        ready = select.select([terminal], [], [], ANSWER_TIMEOUT)[0]
        if not ready:
            raise AssertionError("timed out: %r" % seen[-300:])
        try:
            chunk = os.read(terminal, 4096)
        except OSError:  # EIO: the last writer has closed the terminal
            return seen
        if not chunk:
            return seen
        seen += chunk


def fork_on_own_terminal(command):
    """Starts `command` leading a session of its own on a new terminal, as a
    window opened for it has it; returns its pid, the terminal's controlling
    side, the program's side (kept open, to see what it left unread), and
    the terminal's modes from before the program started."""
    controller, program_terminal = os.openpty()
    modes = termios.tcgetattr(program_terminal)
    pid = os.fork()
    if pid == 0:
        try:
            os.close(controller)
            os.setsid()
            fcntl.ioctl(program_terminal, termios.TIOCSCTTY, 0)
            for descriptor in (0, 1, 2):
                os.dup2(program_terminal, descriptor)
            os.execvp(command[0], command)
        finally:
            os._exit(127)
    return pid, controller, program_terminal, modes


def wait_for_raw_mode(terminal, timeout=ANSWER_TIMEOUT):
    deadline = time.monotonic() + timeout
    while termios.tcgetattr(terminal)[3] & (termios.ICANON | termios.ECHO):
        if time.monotonic() > deadline:
            raise AssertionError("the terminal never left line mode")
        time.sleep(0.01)


@unittest.skipIf(ON_WINDOWS or shutil.which("bash") is None, "needs bash's job control")
class KeyWaitInAShell(unittest.TestCase):
    """The program started from an interactive bash, as a user at a terminal has it."""

    SHELL_PROMPT = b"[ready]$ "

    def setUp(self):
        self.pid, self.terminal = pty.fork()
        if self.pid == 0:
            try:
                os.environ["PS1"] = self.SHELL_PROMPT.decode()
                os.execvp("bash", ["bash", "--norc", "--noprofile", "-i"])
            finally:
                os._exit(127)
        self.addCleanup(self.end_shell)
        read_until(self.terminal, self.SHELL_PROMPT)
        self.line_mode = self.run_in_shell(b"stty -a")

    def end_shell(self):
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        os.close(self.terminal)

    def run_in_shell(self, command):
        """Runs `command` in the shell; returns what it wrote, without the echo
        and readline's bracketed-paste switches."""
        os.write(self.terminal, command + b"\r")
        seen = read_until(self.terminal, self.SHELL_PROMPT)
        seen = seen[seen.index(b"\n") + 1:seen.rindex(self.SHELL_PROMPT)]
        return re.sub(rb"\x1b\[\?2004[hl]\r?", b"", seen)

    def test_at_the_prompt_the_program_does_not_wait(self):
        # The shell's window stays after the run: the shell is back at once.
        os.write(self.terminal, shlex.join(PROGRAM).encode() + b"\r")
        read_until(self.terminal, b"i*eps'':")
        os.write(self.terminal, b"1 0\r")
        seen = read_until(self.terminal, self.SHELL_PROMPT)
        self.assertIn(LAST_ROW_FOR_1_0, seen)
        self.assertNotIn(PRESS_ANY_KEY, seen)
        self.assertEqual(self.run_in_shell(b"echo status=$?"), b"status=0\r\n")
        self.assertEqual(self.run_in_shell(b"stty -a"), self.line_mode)


@unittest.skipIf(ON_WINDOWS or shutil.which("dash") is None, "needs dash's job control")
class KeyWaitInDash(unittest.TestCase):
    """dash, at whose prompt the program does not wait either."""

    SHELL_PROMPT = b"[dash]$ "

    def test_at_the_prompt_the_program_does_not_wait(self):
        pid, terminal = pty.fork()
        if pid == 0:
            try:
                os.environ["PS1"] = self.SHELL_PROMPT.decode()
                os.execvp("dash", ["dash", "-i"])
            finally:
                os._exit(127)

        def end_shell():
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            os.close(terminal)

        self.addCleanup(end_shell)
        read_until(terminal, self.SHELL_PROMPT)
        os.write(terminal, shlex.join(PROGRAM).encode() + b"\r")
        read_until(terminal, b"i*eps'':")
        os.write(terminal, b"1 0\r")
        seen = read_until(terminal, self.SHELL_PROMPT)
        self.assertIn(LAST_ROW_FOR_1_0, seen)
        self.assertNotIn(PRESS_ANY_KEY, seen)
        modes = termios.tcgetattr(terminal)[3]
        self.assertEqual(modes & (termios.ICANON | termios.ECHO), termios.ICANON | termios.ECHO)


@unittest.skipUnless(ON_WINDOWS, "the command interpreter's pause is Windows's")
class PauseAtWindowsConsole(OnTerminal):
    """Wine gives a program started in a pseudo-terminal console handles."""

    @staticmethod
    def screen_text(seen):
        """The text shown, without Wine's cursor controls and blanks."""
        return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\s", b"", seen)

    def read_screen_until(self, text, seen=b""):
        return read_until(self.terminal, text, seen,
                          found=lambda seen: text in self.screen_text(seen))

    def assert_pause_after_the_table(self, seen=b"", wait_seconds=1):
        """The pause line follows the table for 1 0, waits, and one key ends it."""
        self.seen = self.read_screen_until(b"Pressanykeytocontinue...", seen)
        self.assertTrue(self.screen_text(self.seen).endswith(
            self.screen_text(LAST_ROW_FOR_1_0) + b"Pressanykeytocontinue..."), self.seen[-300:])
        wait_for_raw_mode(self.terminal)
        self.assertTrue(self.still_waiting_after(wait_seconds), "ended without a new key")
        os.write(self.terminal, b"k")
        self.assert_exited_with(self.exit_status(), 0)

    def test_pause_follows_the_table_and_a_line_typed_ahead_does_not_end_it(self):
        self.start()
        self.seen = read_until(self.terminal, b":")
        wait_for_raw_mode(self.terminal)  # Wine's console reads keys from then on
        os.write(self.terminal, b"1 0\r\n3 4\r\n")
        self.assert_pause_after_the_table(self.seen, wait_seconds=2)

    def wine_user_environment(self, verb, *value):
        subprocess.run(PROGRAM[:-1] + ["reg", verb, "HKCU\\Environment", "/v", "COMSPEC", *value,
                                       "/f"], stdin=subprocess.DEVNULL, capture_output=True,
                       check=True, timeout=ANSWER_TIMEOUT)

    def test_without_a_command_interpreter_the_console_waits(self):
        # Wine takes COMSPEC from its registry: the user's environment there
        # points it nowhere, for this test alone.
        self.wine_user_environment("add", "/t", "REG_SZ", "/d", "C:\\nowhere\\cmd.exe")
        self.addCleanup(self.wine_user_environment, "delete")
        self.start()
        self.seen = read_until(self.terminal, b":")
        wait_for_raw_mode(self.terminal)
        os.write(self.terminal, b"1 0\r\n")
        self.assert_pause_after_the_table(self.seen)

    def test_a_console_shared_with_another_program_does_not_wait(self):
        # At a cmd prompt or in a .bat file the console is cmd's too, and in
        # a launcher's that waits for the program it is the launcher's: it
        # stays after the run.
        parents = [("cmd", ["cmd", "/c"])]
        if os.environ.get("CONSOLE_PARENT"):
            parents.append(("console_parent", [os.environ["CONSOLE_PARENT"], "none"]))
        for name, parent in parents:
            with self.subTest(parent=name):
                self.start(command=PROGRAM[:-1] + parent + [windows_path(PROGRAM[-1])])
                self.seen = read_until(self.terminal, b":")
                wait_for_raw_mode(self.terminal)
                os.write(self.terminal, b"1 0\r\n")
                seen = read_until_exit(self.terminal, self.seen)
                self.assert_exited_with(self.exit_status(), 0)
                self.assertIn(self.screen_text(LAST_ROW_FOR_1_0), self.screen_text(seen))
                self.assertNotIn(b"Pressanykey", self.screen_text(seen))

    def test_a_file_name_shows_at_the_console_as_given(self):
        # Written to the console as its characters, whatever the code page.
        name = "Проба ε 样品.txt"
        self.start([os.path.join(tempfile.gettempdir(), "permittivity-missing", name)])
        self.seen = self.read_screen_until(b"Pressanykeytocontinue...")
        self.assertIn(self.screen_text(name.encode() + b": No such file or directory"),
                      self.screen_text(self.seen))
        wait_for_raw_mode(self.terminal)
        os.write(self.terminal, b"k")
        self.assert_exited_with(self.exit_status(), 1)

    @unittest.skipUnless(os.environ.get("CONSOLE_WAIT_CHECK"), "needs console_wait_check.exe")
    def test_the_consoles_own_wait_takes_one_key_and_ends_its_line(self):
        self.start(command=PROGRAM[:-1] + [os.environ["CONSOLE_WAIT_CHECK"]])
        seen = read_until_exit(self.terminal)
        self.assert_exited_with(self.exit_status(), 0)
        self.assertNotIn(b"console_wait_check:", seen)

    def test_a_usage_error_waits_in_a_console_of_its_own(self):
        # A shortcut with a wrong option: the message stays until it is read.
        self.start(["--bogus"])
        self.seen = self.read_screen_until(b"Pressanykeytocontinue...")
        self.assertIn(self.screen_text(b'unknown option "--bogus"'), self.screen_text(self.seen))
        wait_for_raw_mode(self.terminal)
        os.write(self.terminal, b"k")
        self.assert_exited_with(self.exit_status(), 2)

    def test_piped_input_is_not_kept_waiting_at_the_console(self):
        self.start(input_bytes=b"1 0\r\n")
        seen = b""
        while True:
            ready = select.select([self.terminal], [], [], ANSWER_TIMEOUT)[0]
            self.assertTrue(ready, "timed out: %r" % seen[-300:])
            try:
                chunk = os.read(self.terminal, 4096)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
        self.assert_exited_with(self.exit_status(), 0)
        self.assertIn(self.screen_text(LAST_ROW_FOR_1_0), self.screen_text(seen))
        self.assertNotIn(b"Pressanykey", self.screen_text(seen))

    def test_names_and_fields_show_at_the_console_as_they_are(self):
        # Standard output at a console is the console's text, as standard
        # error is: a dropped file's name and its fields in any script.
        folder = temporary_folder(self)
        os.mkdir(os.path.join(folder, "Messungen Δ"))
        sample = os.path.join(folder, "Messungen Δ", "ε_eins.txt")
        with open(sample, "wb") as f:
            f.write("Müller Ω 1 0\r\n".encode())
        self.start([sample])
        self.assert_pause_after_the_table()
        self.assertIn(self.screen_text(("ε_eins.txt:1:Müller|Ω").encode()),
                      self.screen_text(self.seen))
        self.assertIn(self.screen_text("Messungen Δ".encode()), self.screen_text(self.seen))

    def test_a_file_dropped_on_the_program_shows_its_table_and_waits(self):
        folder = temporary_folder(self)
        sample = os.path.join(folder, "sample.txt")
        with open(sample, "wb") as f:
            f.write(b"1 0\r\n")
        self.start([sample])
        self.assert_pause_after_the_table()
        self.assertNotIn(b"i*eps''", self.seen, "no prompt")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + TESTS_NAMED, verbosity=2)
