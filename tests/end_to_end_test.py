"""End-to-end tests of the installed program: real processes, real standard
input, the whole output and the exit status.

Usage: end_to_end_test.py PROGRAM -- [EMULATOR...]

The expected tables come from exact_reference, worked out independently of
the program.
"""

import os
import pty
import random
import select
import signal
import subprocess
import sys
import termios
import time
import unittest

import exact_reference


def program_command(argv):
    """The emulator, if any, followed by the program."""
    separator = argv.index("--") if "--" in argv else len(argv)
    return argv[separator + 1:] + [argv[1]]


PROGRAM = program_command(sys.argv)
# A Windows program: its line ends are CR LF and the command interpreter's own
# "pause" writes a line after the table.
ON_WINDOWS = PROGRAM[-1].lower().endswith(".exe")

PROMPT = (b"Enter real and imaginary part (eps' and eps'') of the complex dielectric "
          b"permittivity  eps' - i*eps'':\n")
ANSWER_TIMEOUT = 120  # seconds; only a hung program comes near it


def expected_table(real_text, loss_text):
    """What follows the prompt for a good input, as the program must write it."""
    return exact_reference.table(float(real_text), float(loss_text)).encode()


def run(input_bytes, **popen_args):
    """Runs the program; returns (status, stdout, stderr) with Windows line ends and
    the command interpreter's pause line taken off stdout."""
    result = subprocess.run(PROGRAM, input=input_bytes, capture_output=True,
                            timeout=ANSWER_TIMEOUT, check=False, **popen_args)
    out, err = result.stdout, result.stderr
    if ON_WINDOWS:
        out, err = out.replace(b"\r\n", b"\n"), err.replace(b"\r\n", b"\n")
        pause = out.rfind(b"\n") + 1
        if out.endswith(b"\n") or not out[pause:].startswith(b"Press any key"):
            raise AssertionError("no pause line after the output: %r" % out[-200:])
        out = out[:pause]
    return result.returncode, out, err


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
        (b"1 " + b"9" * 5000 + b"\n", b"eps''", b"9" * 40 + b'..."'),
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
                self.assertIn(b"expected a decimal number with a full stop", err)


@unittest.skipIf(ON_WINDOWS or not os.path.exists("/dev/full"), "needs /dev/full")
class LostOutput(unittest.TestCase):
    def test_full_disk(self):
        with open("/dev/full", "wb") as full:
            result = subprocess.run(PROGRAM, input=b"1 0\n", stdout=full, stderr=subprocess.PIPE,
                                    timeout=ANSWER_TIMEOUT, check=False)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr,
                         b"permittivity: cannot write the output: No space left on device\n")

    def test_closed_standard_output(self):
        result = subprocess.run(PROGRAM, input=b"1 0\n", stderr=subprocess.PIPE,
                                preexec_fn=lambda: os.close(1), timeout=ANSWER_TIMEOUT,
                                check=False)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr,
                         b"permittivity: cannot write the output: Bad file descriptor\n")


def read_until(fd, marker, seen=b""):
    """Reads from `fd` until `marker` appears; returns all read so far."""
    deadline = time.monotonic() + ANSWER_TIMEOUT
    while marker not in seen:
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


@unittest.skipIf(ON_WINDOWS, "the command interpreter's own pause waits on Windows")
class KeyWaitOnTerminal(unittest.TestCase):
    """The program on a pseudo-terminal, as a user at a console runs it."""

    def setUp(self):
        self.pid, self.terminal = pty.fork()
        if self.pid == 0:  # the child: the program, with the terminal as its console
            try:
                os.execvp(PROGRAM[0], PROGRAM)
            finally:
                os._exit(127)
        self.addCleanup(os.close, self.terminal)
        self.cooked = termios.tcgetattr(self.terminal)
        self.seen = read_until(self.terminal, b"i*eps'':")

    def local_modes(self):
        return termios.tcgetattr(self.terminal)[3]

    def wait_for_raw_mode(self):
        deadline = time.monotonic() + ANSWER_TIMEOUT
        while self.local_modes() & (termios.ICANON | termios.ECHO):
            self.assertLess(time.monotonic(), deadline, "the terminal never left line mode")
            time.sleep(0.01)

    def type_numbers_and_reach_the_wait(self, numbers):
        os.write(self.terminal, numbers)
        self.seen = read_until(self.terminal, PRESS_ANY_KEY, self.seen)
        self.wait_for_raw_mode()

    def exit_status(self):
        _, status = os.waitpid(self.pid, 0)
        return status

    def still_waiting_after(self, seconds):
        time.sleep(seconds)
        return os.waitpid(self.pid, os.WNOHANG) == (0, 0)

    def test_a_new_key_ends_the_wait_and_the_terminal_is_restored(self):
        # "q" is typed ahead, before the wait begins: it must not count.
        self.type_numbers_and_reach_the_wait(b"1 0 rest of the line\nq")
        self.assertIn(b"100\t\t2.78\t1.05\t\t1.69583\t0.309583\r\n" + PRESS_ANY_KEY, self.seen)
        self.assertTrue(self.still_waiting_after(0.5), "ended without a new key")
        os.write(self.terminal, b"k")
        self.seen = read_until(self.terminal, PRESS_ANY_KEY + b"\r\n", self.seen)
        status = self.exit_status()
        self.assertTrue(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, status)
        self.assertTrue(self.seen.endswith(PRESS_ANY_KEY + b"\r\n"), "the key is not echoed")
        self.assertEqual(termios.tcgetattr(self.terminal), self.cooked)

    def test_end_of_input_key_ends_the_wait(self):
        self.type_numbers_and_reach_the_wait(b"3 4\n")
        os.write(self.terminal, b"\x04")  # Ctrl+D, end of input in line mode
        status = self.exit_status()
        self.assertTrue(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, status)
        self.assertEqual(termios.tcgetattr(self.terminal), self.cooked)

    def test_ctrl_c_interrupts_and_the_terminal_is_restored(self):
        self.type_numbers_and_reach_the_wait(b"3 4\n")
        os.write(self.terminal, b"\x03")
        status = self.exit_status()
        self.assertTrue(os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGINT, status)
        self.assertEqual(termios.tcgetattr(self.terminal), self.cooked)

    def test_bad_input_still_waits(self):
        self.type_numbers_and_reach_the_wait(b"abc\n")
        os.write(self.terminal, b" ")
        status = self.exit_status()
        self.assertTrue(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 1, status)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
