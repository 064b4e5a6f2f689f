"""Times the installed program against static C programs, with the peak
resident memory of each:

1. one table, `2.5 0.1` on a pipe, against a C program that reads the same
   input and writes the same output bytes at once;
2. 1,000,000 materials from a file of bare pairs through --format=tsv
   --digits=6, against a C program that reads the same pairs with scanf and
   writes the columns of the 1.1 format (material, eps'(0), eps''(0), the
   humidity, eps', eps'', n', n'') with printf("%.6g") and csqrt; both
   write to /dev/null;
3. 1,000,000 records of a realistic export, `name,frequency,eps',eps''` with
   a header, through --format=tsv --digits=6 --columns=3,4, against the same
   C program on the bare pairs.

Usage: run_benchmark.py PROGRAM [RUNS_PER_ROUND]

Prints the median times, their ratios and the peak resident set sizes. Needs
hyperfine and a C compiler that can link statically.
"""

import json
import os
import random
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

MATERIALS = 1000000

DATA_REFERENCE_SOURCE = """
#include <complex.h>
#include <stdio.h>
static double corrected(double part, double h, double linear, double quadratic, double cubic) {
  double value = part + h * linear;
  value = value - (h * quadratic) * h;
  return value + ((h * cubic) * h) * h;
}
int main(int argc, char **argv) {
  FILE *in = fopen(argv[1], "r");
  double real, loss;
  long material = 0;
  if (in == NULL) return 1;
  printf("material\\teps'(0)\\teps''(0)\\trel.humidity[%%]\\teps'\\teps''\\tn'\\tn''\\n");
  while (fscanf(in, "%lf %lf", &real, &loss) == 2) {
    ++material;
    for (int h = 0; h <= 100; h += 10) {
      double eps_real = corrected(real, h, 0.04, 0.000778, 5.56e-6);
      double eps_loss = corrected(loss, h, 0.02, 0.000371, 2.76e-6);
      double complex n = csqrt(eps_real + I * eps_loss);
      printf("%ld\\t%.6g\\t%.6g\\t%d\\t%.6g\\t%.6g\\t%.6g\\t%.6g\\n", material, real, loss, h,
             eps_real, eps_loss, creal(n), cimag(n));
    }
  }
  return fclose(in) == 0 && fflush(stdout) == 0 ? 0 : 1;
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
    subprocess.run(["cc", "-O2", "-static", source, "-o", binary, "-lm"], check=True)
    return binary


def peak_resident_kib(feed, command, feed_input=INPUT, repeats=5):
    return max(int(subprocess.run([feed, "--peak-rss", feed_input] + command,
                                  capture_output=True, check=True).stderr)
               for _ in range(repeats))


def alternating_medians(commands, runs, rounds, work, warmup):
    """The median time of each command in each round, the commands timed in
    turn within every round, as the machine drifts over a long run."""
    medians = [[] for _ in commands]
    results = os.path.join(work, "results.json")
    for _ in range(rounds):
        subprocess.run(["hyperfine", "--shell=none", "--warmup", str(warmup), "--runs", str(runs),
                        "--export-json", results, "--style", "none"] + commands,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(results, encoding="utf-8") as f:
            for median, result in zip(medians, json.load(f)["results"]):
                median.append(statistics.median(result["times"]))
    return medians


def materials_file(work):
    """A million materials as a lab's file has them: six digits each."""
    generator = random.Random(1000000)
    path = os.path.join(work, "materials.txt")
    with open(path, "w", encoding="ascii") as f:
        for _ in range(MATERIALS):
            f.write("%.6g %.6g\n" % (generator.uniform(1, 11), generator.uniform(0, 1)))
    return path


def export_file(work):
    """The same million materials as an analyser's CSV export has them: a
    header, a sample name and a frequency before eps' and eps''."""
    generator = random.Random(1000000)
    path = os.path.join(work, "export.csv")
    with open(path, "w", encoding="ascii") as f:
        f.write("name,frequency,eps',eps''\n")
        for number in range(MATERIALS):
            real, loss = generator.uniform(1, 11), generator.uniform(0, 1)
            f.write("S%06d,%.4g,%.6g,%.6g\n" % (number, 1e6 * (1 + number % 1000), real, loss))
    return path


def main():
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    with tempfile.TemporaryDirectory() as work:
        output = subprocess.run([program], input=INPUT.encode(), capture_output=True,
                                check=True).stdout
        reference = compile_static_c(REFERENCE_SOURCE % ",".join(str(b) for b in output), work,
                                     "reference")
        feed = compile_static_c(FEED_SOURCE, work, "feed")

        program_medians, reference_medians = alternating_medians(
            ["%s '%s' %s" % (feed, INPUT, program), "%s '%s' %s" % (feed, INPUT, reference)],
            runs, ROUNDS, work, warmup=100)
        ratio = statistics.median(p / r for p, r in zip(program_medians, reference_medians))
        rss = peak_resident_kib(feed, [program])
        rss_reference = peak_resident_kib(feed, [reference])

        data_reference = compile_static_c(DATA_REFERENCE_SOURCE, work, "data_reference")
        materials = materials_file(work)
        reference_command = [data_reference, materials]
        bare = data_run(feed, [program, "--format=tsv", "--digits=6", materials],
                        reference_command, work)
        export = data_run(feed, [program, "--format=tsv", "--digits=6", "--columns=3,4",
                                 export_file(work)], reference_command, work)

    print("one table, 2.5 0.1 on a pipe (%d rounds of %d runs):" % (ROUNDS, runs))
    print("  permittivity median:  %.1f us" % (statistics.median(program_medians) * 1e6))
    print("  static C median:      %.1f us" % (statistics.median(reference_medians) * 1e6))
    print("  ratio:                %.3f (median of the rounds' ratios)" % ratio)
    print("  peak RSS:             %d KiB (static C: %d KiB)" % (rss, rss_reference))
    report("%d materials, --format=tsv --digits=6, to /dev/null" % MATERIALS, bare)
    report("%d records name,frequency,eps',eps'', --columns=3,4, against the C program on "
           "the bare pairs" % MATERIALS, export)


def data_run(feed, command, reference_command, work):
    """Medians of 5 alternating rounds, their ratio, and both peak RSS."""
    medians, reference_medians = alternating_medians(
        ["%s '' %s" % (feed, " ".join(command)), "%s '' %s" % (feed, " ".join(reference_command))],
        1, 5, work, warmup=0)
    return {"median": statistics.median(medians),
            "reference_median": statistics.median(reference_medians),
            "ratio": statistics.median(p / r for p, r in zip(medians, reference_medians)),
            "rss": peak_resident_kib(feed, command, "", repeats=1),
            "reference_rss": peak_resident_kib(feed, reference_command, "", repeats=1)}


def report(title, run):
    print(title + " (5 rounds):")
    print("  permittivity median:  %.2f s" % run["median"])
    print("  C, scanf/printf/csqrt: %.2f s" % run["reference_median"])
    print("  ratio:                %.3f (median of the rounds' ratios)" % run["ratio"])
    print("  peak RSS:             %d KiB (C: %d KiB)" % (run["rss"], run["reference_rss"]))


if __name__ == "__main__":
    main()
