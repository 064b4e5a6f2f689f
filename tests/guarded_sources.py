"""Every source of the core and of the console program whose machine code
depends on the floating-point flags is guarded: compiled as the build
compiles it (compile_commands.json) with the flags that change what an
operation gives added, each source either stops at rounded_once.hpp's
#error (GCC names each of those flags in a macro) or compiles to the same
code as without them. A new file with floating-point arithmetic that lacks
the guard fails here, with its name.

Usage: guarded_sources.py BUILD_DIR SOURCE_DIR
"""

import json
import pathlib
import shlex
import subprocess
import sys

FLAGS = ["-fassociative-math", "-fno-signed-zeros", "-fno-trapping-math", "-freciprocal-math",
         "-ffinite-math-only"]
GUARD = b'"permittivity: -fassociative-math'
# The options that name an output or write dependencies, with their values.
OUTPUT_OPTIONS = {"-o": 1, "-MT": 1, "-MF": 1, "-MQ": 1, "-c": 0, "-MD": 0, "-MMD": 0}


def assembly_command(entry):
    words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    kept = []
    skip = 0
    for word in words:
        if skip:
            skip -= 1
        elif word in OUTPUT_OPTIONS:
            skip = OUTPUT_OPTIONS[word]
        else:
            kept.append(word)
    return kept + ["-S", "-o", "-"]


def main():
    build_dir, source_dir = (pathlib.Path(argument).resolve() for argument in sys.argv[1:3])
    entries = json.loads((build_dir / "compile_commands.json").read_text(encoding="utf-8"))
    parts = [source_dir / "lib", source_dir / "programs"]
    checked, unguarded = 0, []
    for entry in entries:
        source = pathlib.Path(entry["directory"], entry["file"]).resolve()
        if not any(part in source.parents for part in parts):
            continue
        command = assembly_command(entry)
        plain = subprocess.run(command, cwd=entry["directory"], capture_output=True, check=True)
        flagged = subprocess.run(command + FLAGS, cwd=entry["directory"], capture_output=True,
                                 check=False)
        checked += 1
        if flagged.returncode != 0:
            if GUARD not in flagged.stderr:
                sys.exit("%s: failed to compile with %s:\n%s"
                         % (source, " ".join(FLAGS), flagged.stderr.decode(errors="replace")))
        elif flagged.stdout != plain.stdout:
            unguarded.append(str(source.relative_to(source_dir)))
    print("%d sources compiled with and without %s" % (checked, " ".join(FLAGS)))
    if not checked:
        sys.exit("no source of lib/ or programs/ in %s" % (build_dir / "compile_commands.json"))
    if unguarded:
        sys.exit("floating-point code without the guard (include physics/rounded_once.hpp): "
                 + ", ".join(sorted(set(unguarded))))


if __name__ == "__main__":
    main()
