"""Times the installed program against a static C program that reads the same
input and writes the same output bytes at once, and measures its peak
resident memory.

Usage: run_benchmark.py PROGRAM [RUNS_PER_ROUND]

Prints the median times, their ratio and the peak resident set size. Needs
hyperfine and a C compiler that can link statically.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile

INPUT = "2.5 0.1\n"
ROUNDS = 7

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

# `feed INPUT PROGRAM` runs PROGRAM with INPUT on a pipe as its standard input
# and its output thrown away, without a shell (Debian's hyperfine has no
# --input). `feed --peak-rss INPUT PROGRAM` also prints PROGRAM's peak
# resident size: a process's peak includes what it had before exec, so it must
# be started from a small static process, not from Python.
FEED_SOURCE = """
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
int main(int argc, char **argv) {
  int measure = argc > 3 && strcmp(argv[1], "--peak-rss") == 0;
  char **args = argv + 1 + measure;
  int input[2];
  if (pipe(input) != 0 || write(input[1], args[0], strlen(args[0])) < 0) return 126;
  close(input[1]);
  dup2(input[0], 0);
  dup2(open("/dev/null", O_WRONLY), 1);
  pid_t child = measure ? fork() : 0;
  if (child == 0) {
    execv(args[1], args + 1);
    _exit(127);
  }
  int status;
  struct rusage usage;
  wait4(child, &status, 0, &usage);
  fprintf(stderr, "%ld\\n", usage.ru_maxrss);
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


def peak_resident_kib(feed, program, repeats=5):
    return max(int(subprocess.run([feed, "--peak-rss", INPUT, program], capture_output=True,
                                  check=True).stderr) for _ in range(repeats))


def main():
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    with tempfile.TemporaryDirectory() as work:
        output = subprocess.run([program], input=INPUT.encode(), capture_output=True,
                                check=True).stdout
        reference = compile_static_c(REFERENCE_SOURCE % ",".join(str(b) for b in output), work,
                                     "reference")
        feed = compile_static_c(FEED_SOURCE, work, "feed")

        # The machine drifts over a run of thousands of processes, so the two
        # commands are timed in alternating rounds and the ratio is taken per
        # round.
        program_medians, reference_medians = [], []
        results = os.path.join(work, "results.json")
        for _ in range(ROUNDS):
            subprocess.run(["hyperfine", "--shell=none", "--warmup", "100", "--runs", str(runs),
                            "--export-json", results, "--style", "none",
                            "%s '%s' %s" % (feed, INPUT, program),
                            "%s '%s' %s" % (feed, INPUT, reference)],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(results, encoding="utf-8") as f:
                program_times, reference_times = [r["times"] for r in json.load(f)["results"]]
            program_medians.append(statistics.median(program_times))
            reference_medians.append(statistics.median(reference_times))
        ratio = statistics.median(p / r for p, r in zip(program_medians, reference_medians))
        rss = peak_resident_kib(feed, program)
        rss_reference = peak_resident_kib(feed, reference)

    print("runs:                 %d rounds of %d each, input on a pipe" % (ROUNDS, runs))
    print("permittivity median:  %.1f us" % (statistics.median(program_medians) * 1e6))
    print("static C median:      %.1f us" % (statistics.median(reference_medians) * 1e6))
    print("ratio:                %.3f (median of the rounds' ratios)" % ratio)
    print("peak RSS:             %d KiB (static C: %d KiB)" % (rss, rss_reference))


if __name__ == "__main__":
    main()
