#!/usr/bin/python3
"""Plants one fault at a time in chosen sources and runs the tests on it.

Each worker has a copy of the tree with a release build of its own. A mutant
is killed when its build fails, a unit test fails or times out, or (where the
unit tests pass) the end-to-end test of the installed program fails. The
record, one JSON object a line, lets a run be resumed and read by hand.

    tests/mutation/mutate.py --work /tmp/mutation --sample 200 --workers 4
"""

import argparse
import json
import os
import random
import re
import shutil
import subprocess
import sys
import threading
from concurrent.futures import ThreadPoolExecutor

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# The sources and the lines of each that are planted in (1-based, inclusive
# ranges, one or a list of them; None for all), with their share of the
# sample. Of refractive_index.cpp, the exact test at a midpoint (its windows,
# ExactNumber's test and the choice of the midpoint), below the fast path,
# and refractive_indices, which pairs the permittivities into lanes.
TARGETS = {
    "lib/data/record_reader.cpp": (None, 55),
    "lib/data/conversion.cpp": (None, 20),
    "lib/data/data_writer.cpp": (None, 20),
    "programs/permittivity/descriptor_output.cpp": (None, 25),
    "programs/permittivity/program.cpp": (None, 20),
    "programs/permittivity/command_line.cpp": (None, 30),
    "lib/text/number_text.cpp": (None, 30),
    "programs/permittivity/wait_for_key_posix.cpp": (None, 12),
    "lib/physics/refractive_index.cpp": ([(272, 611), (713, 742)], 30),
    "lib/physics/wide_integer.hpp": (None, 15),
    "lib/physics/double_pair.hpp": (None, 8),
    "lib/physics/double_double.hpp": (None, 8),
}

# Text replacements, each a fault a developer could make: a comparison turned
# or moved by one, a condition dropped or joined the other way, a constant off
# by one (its suffix, as in 64U, kept).
REPLACEMENTS = [
    (r" == ", " != "), (r" != ", " == "),
    (r" < ", " <= "), (r" <= ", " < "), (r" > ", " >= "), (r" >= ", " > "),
    (r" && ", " || "), (r" \|\| ", " && "),
    (r"\(!(?!=)", "("), (r"\btrue\b", "false"), (r"\bfalse\b", "true"),
    (r" \+ 1\b", " - 1"), (r" - 1\b", " + 1"),
    (r"(?<![\w.'])(\d+)(?=[uUlL]*(?![\w.']))", None),
]
STATEMENT_START = re.compile(r"(^\s*$|[;{}]\s*$|^\s*//|:\s*$)")
# A statement that can go without breaking the build: a call, an assignment,
# an increment, on a line of its own.
REMOVABLE = re.compile(r"^\s+(?!return\b|case\b|default\b)[\w:.\[\]()>*&-]+"
                       r"(\(.*\)| [-+|&]?= .*|\+\+|--);$")


def code_spans(line):
    """The parts of a line outside string and character literals and comments."""
    spans, start, i, quote = [], 0, 0, None
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                i += 1
            elif c == quote:
                quote, start = None, i + 1
        elif c in "\"'" and not (c == "'" and i > 0 and line[i - 1].isdigit()):
            spans.append((start, i))
            quote = c
        elif line.startswith("//", i):
            break
        i += 1
    if not quote:
        spans.append((start, i))
    return spans


def mutants_of(path, lines, line_range):
    ranges = line_range or (1, len(lines))
    if isinstance(ranges[0], int):
        ranges = [ranges]
    numbers = sorted({n for first, last in ranges for n in range(first, last + 1)})
    found = []
    for number in numbers:
        line = lines[number - 1]
        if line.lstrip().startswith(("#", "//")):
            continue
        for start, end in code_spans(line):
            for pattern, replacement in REPLACEMENTS:
                for match in re.finditer(pattern, line[start:end]):
                    at, to = start + match.start(), start + match.end()
                    if replacement is None:
                        value = int(match.group(1))
                        news = [str(value + 1)] + ([str(value - 1)] if value > 0 else [])
                    else:
                        news = [match.expand(replacement)]
                    for new in news:
                        found.append((number, line[:at] + new + line[to:]))
        previous = lines[number - 2] if number > 1 else ""
        if REMOVABLE.match(line) and STATEMENT_START.search(previous):
            found.append((number, ""))
    return [{"file": path, "line": n, "was": lines[n - 1], "now": now} for n, now in found]


def sample_mutants(seed, scale):
    chosen = []
    generator = random.Random(seed)
    for path, (line_range, share) in TARGETS.items():
        with open(os.path.join(SOURCE_ROOT, path)) as f:
            lines = f.read().split("\n")
        every = mutants_of(path, lines, line_range)
        count = min(len(every), round(share * scale))
        chosen += sorted(generator.sample(every, count), key=lambda m: m["line"])
    for index, mutant in enumerate(chosen):
        mutant["id"] = index
    return chosen


def run(command, cwd, timeout):
    try:
        done = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=timeout)
        return done.returncode, done.stdout.decode(errors="replace")[-3000:]
    except subprocess.TimeoutExpired:
        return "timeout", ""


class Worker:
    def __init__(self, folder, jobs):
        self.folder, self.jobs = folder, jobs
        self.build = os.path.join(folder, "build", "release")

    def prepare(self):
        if os.path.isdir(self.folder):
            shutil.rmtree(self.folder)
        shutil.copytree(SOURCE_ROOT, self.folder, symlinks=True,
                        ignore=shutil.ignore_patterns("build", ".git"))
        environment = dict(os.environ, CI="")
        subprocess.run(["cmake", "--preset", "release"], cwd=self.folder, check=True,
                       stdout=subprocess.DEVNULL, env=environment)
        self.compile()

    def compile(self):
        return run(["cmake", "--build", self.build, "-j%d" % self.jobs], self.folder, 900)

    def verdict(self, mutant, end_to_end):
        path = os.path.join(self.folder, mutant["file"])
        with open(path) as f:
            original = f.read()
        lines = original.split("\n")
        # The line by its text, nearest to where it was: a rerun of a
        # record on newer sources finds it where the code around it moved.
        places = [n for n, line in enumerate(lines) if line == mutant["was"]]
        if not places:
            return "gone", "", ""
        lines[min(places, key=lambda n: abs(n + 1 - mutant["line"]))] = mutant["now"]
        try:
            with open(path, "w") as f:
                f.write("\n".join(lines))
            status, output = self.compile()
            if status != 0:
                return "killed", "build", output
            for suite in ("tests/core/permittivity_core_tests", "tests/cli/permittivity_cli_tests"):
                status, output = run([os.path.join(self.build, suite), "--gtest_brief=1"],
                                     self.build, 120)
                if status != 0:
                    return "killed", suite, output
            if end_to_end:
                status, output = run(["ctest", "-R", "^end_to_end$", "--output-on-failure"],
                                     self.build, 400)
                if status != 0:
                    return "killed", "end_to_end", output
            return "survived", "", ""
        finally:
            with open(path, "w") as f:
                f.write(original)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--work", required=True,
                        help="folder for the workers' trees and the record")
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--jobs", type=int, default=2, help="compile jobs per worker")
    parser.add_argument("--seed", type=int, default=25)
    parser.add_argument("--sample", type=int, default=200, help="about this many mutants")
    parser.add_argument("--only", help="run only the mutants of this id list (1,5,9)")
    parser.add_argument("--list", action="store_true", help="show the sample and stop")
    parser.add_argument("--no-end-to-end", action="store_true")
    parser.add_argument("--rerun", help="run again the mutants that survived in this record")
    options = parser.parse_args()

    total_share = sum(share for _, share in TARGETS.values())
    mutants = sample_mutants(options.seed, options.sample / total_share)
    if options.rerun:
        with open(options.rerun) as f:
            mutants = [entry for entry in map(json.loads, f) if entry["result"] == "survived"]
    if options.only:
        wanted = {int(i) for i in options.only.split(",")}
        mutants = [m for m in mutants if m["id"] in wanted]
    if options.list:
        for m in mutants:
            print("%3d %s:%d\n    - %s\n    + %s"
                  % (m["id"], m["file"], m["line"], m["was"].strip(), m["now"].strip()))
        return 0
    os.makedirs(options.work, exist_ok=True)
    record_path = os.path.join(options.work, "record.jsonl")
    done = set()
    if os.path.exists(record_path) and not options.only and not options.rerun:
        with open(record_path) as f:
            done = {json.loads(line)["id"] for line in f}
    pending = [m for m in mutants if m["id"] not in done]
    # In no order of the files, so that a run stopped early is still a sample
    # of every target.
    random.Random(options.seed).shuffle(pending)
    workers = [Worker(os.path.join(options.work, "tree%d" % i), options.jobs)
               for i in range(options.workers)]
    with ThreadPoolExecutor(len(workers)) as pool:
        list(pool.map(Worker.prepare, workers))
    free, lock = list(workers), threading.Lock()

    def test(mutant):
        with lock:
            worker = free.pop()
        try:
            result, by, output = worker.verdict(mutant, not options.no_end_to_end)
        finally:
            with lock:
                free.append(worker)
        entry = dict(mutant, result=result, by=by, output=output)
        with lock:
            with open(record_path, "a") as f:
                f.write(json.dumps(entry) + "\n")
            print("%3d %-8s %-40s %s:%d"
                  % (mutant["id"], result, by, mutant["file"], mutant["line"]), flush=True)

    with ThreadPoolExecutor(len(workers)) as pool:
        list(pool.map(test, pending))
    return 0


if __name__ == "__main__":
    sys.exit(main())
