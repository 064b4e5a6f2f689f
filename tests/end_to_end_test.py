"""End-to-end tests of the installed program: real processes, real standard
input, the whole output and the exit status.

Usage: end_to_end_test.py PROGRAM -- [EMULATOR...]

The expected tables come from exact_reference, worked out independently of
the program.
"""

import os
import pty
import random
import re
import resource
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

import exact_reference


def program_command(argv):
    """The emulator, if any, followed by the program."""
    separator = argv.index("--") if "--" in argv else len(argv)
    return argv[separator + 1:] + [argv[1]]


PROGRAM = program_command(sys.argv)
# A Windows program: its line ends are CR LF, and at a console the command
# interpreter's own "pause" waits for the key.
ON_WINDOWS = PROGRAM[-1].lower().endswith(".exe")

PROMPT = exact_reference.PROMPT.encode()
ANSWER_TIMEOUT = 120  # seconds; only a hung program comes near it


def expected_table(real_text, loss_text):
    """What follows the prompt for a good input, as the program must write it."""
    return exact_reference.table(float(real_text), float(loss_text)).encode()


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


class CommandLine(unittest.TestCase):
    def test_help_tells_how_to_use_it_and_exits(self):
        status, out, err = run(b"", ["--help"])
        self.assertEqual((status, err), (0, b""))
        self.assertTrue(out.startswith(b"Usage: permittivity [--help | --version]\n"), out)
        for part in (b"standard input", b"echo 2.5 0.1 | permittivity", b"--version",
                     b"Exit status:\n  0 ", b"\n  1 ", b"\n  2 "):
            self.assertIn(part, out)
        self.assertNotIn(PROMPT, out)
        other_spellings = ["-h", "/?"] if ON_WINDOWS else ["-h"]
        for spelling in other_spellings:
            self.assertEqual(run(b"", [spelling]), (0, out, b""), spelling)

    def test_version(self):
        self.assertEqual(run(b"", ["--version"]),
                         (0, b"permittivity " + os.environ["PERMITTIVITY_VERSION"].encode() +
                          b"\n", b""))

    def test_other_arguments_are_refused_without_a_prompt(self):
        for arguments in (["2.5", "0.1"], ["--verbose"], ["-"], ["/?"] if not ON_WINDOWS else ["/h"]):
            with self.subTest(arguments=arguments):
                status, out, err = run(b"3 0.2\n", arguments)
                self.assertEqual((status, out), (2, b""))
                self.assertEqual(err, b"permittivity: unexpected argument \"" +
                                 arguments[0].encode() + b"\": the two values are read from "
                                 b"standard input; see 'permittivity --help'\n")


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
LAST_ROW_FOR_1_0 = b"100\t\t2.78\t1.05\t\t1.69583\t0.309583"


class OnTerminal(unittest.TestCase):
    """The program on a pseudo-terminal, as a user at a console runs it."""

    def start(self, arguments=(), output_file=None, core_dumps=True):
        self.pid, self.terminal = pty.fork()
        if self.pid == 0:  # the child: the program, with the terminal as its console
            try:
                if output_file is not None:
                    os.dup2(os.open(output_file, os.O_WRONLY | os.O_CREAT | os.O_TRUNC), 1)
                if not core_dumps:
                    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                os.execvp(PROGRAM[0], PROGRAM + list(arguments))
            finally:
                os._exit(127)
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


class OutputRedirectedAtTerminal(OnTerminal):
    def test_output_redirected_to_a_file_neither_waits_nor_prompts_for_a_key(self):
        output_file = os.path.join(tempfile.mkdtemp(), "out.txt")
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

    def test_end_of_input_key_ends_the_wait(self):
        self.start_and_reach_the_wait(b"3 4\n")
        os.write(self.terminal, b"\x04")  # Ctrl+D, end of input in line mode
        self.assert_exited_with(self.exit_status(), 0)
        self.assertEqual(termios.tcgetattr(self.terminal), self.cooked)

    def test_signals_end_the_wait_by_that_signal_and_restore_the_terminal(self):
        for name, deliver in (("SIGINT", lambda: os.write(self.terminal, b"\x03")),
                              ("SIGQUIT", lambda: os.write(self.terminal, b"\x1c")),
                              ("SIGTERM", lambda: os.kill(self.pid, signal.SIGTERM))):
            with self.subTest(signal=name):
                self.start_and_reach_the_wait(b"3 4\n", core_dumps=False)
                deliver()
                status = self.exit_status()
                self.assertTrue(os.WIFSIGNALED(status), status)
                self.assertEqual(os.WTERMSIG(status), getattr(signal, name))
                self.assertEqual(termios.tcgetattr(self.terminal), self.cooked)

    def test_bad_input_still_waits(self):
        self.start_and_reach_the_wait(b"abc\n")
        os.write(self.terminal, b" ")
        self.assert_exited_with(self.exit_status(), 1)

    def test_unknown_argument_still_waits(self):
        self.start(["2.5"])
        seen = read_until(self.terminal, PRESS_ANY_KEY)
        self.assertNotIn(b"i*eps''", seen)
        wait_for_raw_mode(self.terminal)
        os.write(self.terminal, b"k")
        self.assert_exited_with(self.exit_status(), 2)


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

    def start_program_and_reach_the_wait(self, after=b""):
        os.write(self.terminal, shlex.join(PROGRAM).encode() + after + b"\r")
        read_until(self.terminal, b"i*eps'':")
        os.write(self.terminal, b"1 0\r")
        read_until(self.terminal, PRESS_ANY_KEY)
        wait_for_raw_mode(self.terminal)

    def test_ctrl_z_and_fg_keep_the_terminal_and_the_wait(self):
        self.start_program_and_reach_the_wait()
        os.write(self.terminal, b"\x1a")  # Ctrl+Z
        read_until(self.terminal, self.SHELL_PROMPT)
        self.assertEqual(self.run_in_shell(b"stty -a"), self.line_mode)
        os.write(self.terminal, b"fg\r")
        # The shell names the job as it resumes it; the wait then takes the
        # terminal again, from the shell's line mode.
        read_until(self.terminal, shlex.join(PROGRAM).encode() + b"\r\n")
        wait_for_raw_mode(self.terminal, timeout=10)
        os.write(self.terminal, b"#")  # one key, no Enter
        seen = read_until(self.terminal, self.SHELL_PROMPT)
        self.assertNotIn(b"#", seen, "the key is echoed")
        self.assertEqual(self.run_in_shell(b"echo status=$?"), b"status=0\r\n")
        self.assertEqual(self.run_in_shell(b"stty -a"), self.line_mode)

    def test_a_key_that_sends_several_bytes_leaves_none_for_the_shell(self):
        self.start_program_and_reach_the_wait(
            b'; IFS= read -r -s -t 1 -n 8 left; echo "left=[$left]"')
        os.write(self.terminal, b"\x1b[A")  # the up arrow
        seen = read_until(self.terminal, self.SHELL_PROMPT)
        self.assertIn(b"left=[]\r\n", seen)


@unittest.skipUnless(ON_WINDOWS, "the command interpreter's pause is Windows's")
class PauseAtWindowsConsole(OnTerminal):
    """Wine gives a program started in a pseudo-terminal console handles."""

    @staticmethod
    def screen_text(seen):
        """The text shown, without Wine's cursor controls and blanks."""
        return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\s", b"", seen)

    def test_pause_follows_the_table_and_a_line_typed_ahead_does_not_end_it(self):
        self.start()
        self.seen = read_until(self.terminal, b":")
        wait_for_raw_mode(self.terminal)  # Wine's console reads keys from then on
        os.write(self.terminal, b"1 0\r\n3 4\r\n")
        self.seen = read_until(self.terminal, b"continue...", self.seen)
        self.assertTrue(self.screen_text(self.seen).endswith(
            self.screen_text(LAST_ROW_FOR_1_0) + b"Pressanykeytocontinue..."), self.seen[-300:])
        self.assertTrue(self.still_waiting_after(2), "the line typed ahead ended the wait")
        os.write(self.terminal, b"k")
        self.assert_exited_with(self.exit_status(), 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
