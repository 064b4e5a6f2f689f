"""Times the installed program against a static C program that reads the same
input and writes the same output bytes at once, and measures its peak
resident memory.

Usage: run_benchmark.py PROGRAM [RUNS]

Prints the median times, their ratio and the peak resident set size. Needs
hyperfine and a C compiler that can link statically.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile

INPUT = b"2.5 0.1\n"

REFERENCE_SOURCE = """
#include <unistd.h>
static const unsigned char output[] = {%s};
int main(void) {
  char input[4096];
  while (read(0, input, sizeof input) > 0) {
  }
  return write(1, output, sizeof output) == (ssize_t)sizeof output ? 0 : 1;
}
"""


# A process's peak resident size includes what it had before exec, so the
# program is started from this small static launcher rather than from Python.
LAUNCHER_SOURCE = """
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
int main(int argc, char **argv) {
  (void)argc;
  pid_t child = fork();
  if (child == 0) {
    dup2(open(argv[1], O_RDONLY), 0);
    dup2(open("/dev/null", O_WRONLY), 1);
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status;
  struct rusage usage;
  wait4(child, &status, 0, &usage);
  printf("%ld\\n", usage.ru_maxrss);
  return 0;
}
"""


def compile_static_c(source_text, work, name):
    source = os.path.join(work, name + ".c")
    with open(source, "w", encoding="ascii") as f:
        f.write(source_text)
    binary = os.path.join(work, name)
    subprocess.run(["cc", "-O2", "-static", source, "-o", binary], check=True)
    return binary


def peak_resident_kib(launcher, program, input_path, repeats=5):
    return max(int(subprocess.run([launcher, input_path, program], capture_output=True,
                                  check=True).stdout) for _ in range(repeats))


def main():
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    with tempfile.TemporaryDirectory() as work:
        input_path = os.path.join(work, "input.txt")
        with open(input_path, "wb") as f:
            f.write(INPUT)
        output = subprocess.run([program], input=INPUT, capture_output=True, check=True).stdout
        reference = compile_static_c(REFERENCE_SOURCE % ",".join(str(b) for b in output), work,
                                     "reference")
        launcher = compile_static_c(LAUNCHER_SOURCE, work, "launcher")

        results = os.path.join(work, "results.json")
        subprocess.run(["hyperfine", "--shell", "sh", "--warmup", "100", "--runs", str(runs),
                        "--export-json", results, "--style", "basic",
                        "%s < %s" % (program, input_path), "%s < %s" % (reference, input_path)],
                       check=True, stdout=subprocess.DEVNULL)
        with open(results, encoding="utf-8") as f:
            program_times, reference_times = [r["times"] for r in json.load(f)["results"]]
        program_median = statistics.median(program_times)
        reference_median = statistics.median(reference_times)
        rss = peak_resident_kib(launcher, program, input_path)
        rss_reference = peak_resident_kib(launcher, reference, input_path)

    print("runs:                 %d each" % runs)
    print("permittivity median:  %.1f us" % (program_median * 1e6))
    print("static C median:      %.1f us" % (reference_median * 1e6))
    print("ratio:                %.3f" % (program_median / reference_median))
    print("peak RSS:             %d KiB (static C: %d KiB)" % (rss, rss_reference))


if __name__ == "__main__":
    main()
