"""The core stands alone: every source and header of lib/ includes only the
C++ standard library, the compiler's own headers of the processor's vector
registers, the number texts' two libraries (fmt, fast_float) and other files
of lib/, never a POSIX or Windows header nor a file of the
console program; and each compiles on its own with the given compiler, with
-std=c++20, the project's warnings as errors and no include path but lib/
and the two libraries' headers.

Usage: core_alone.py SOURCE_DIR LIBRARIES_INCLUDE_DIR COMPILER [OPTION]...
"""

import concurrent.futures
import pathlib
import re
import subprocess
import sys

# The C++20 standard library, without the headers that reach the operating
# system (files, threads, signals) or hold global streams: the core does no
# I/O beyond the streams it is handed.
STANDARD_HEADERS = set("""
algorithm any array atomic bit bitset charconv chrono compare complex concepts deque
exception forward_list functional initializer_list iomanip ios iosfwd istream iterator
limits list locale map memory memory_resource new numbers numeric optional ostream queue
random ranges ratio set span sstream stack stdexcept streambuf string string_view
system_error tuple type_traits typeindex typeinfo unordered_map unordered_set utility
valarray variant vector version
cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath cstdarg cstddef cstdint
cstdio cstdlib cstring ctime cuchar cwchar cwctype
""".split())
# For the root's two lanes (SSE2, NEON, WebAssembly's SIMD).
VECTOR_HEADERS = {"emmintrin.h", "arm_neon.h", "wasm_simd128.h"}
LIBRARY_FOLDERS = ("fmt/", "fast_float/")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def wrong_includes(lib_dir, path):
    """What `path` includes that the core may not."""
    wrong = []
    for kind, name in INCLUDE.findall(path.read_text(encoding="utf-8")):
        if kind == "<":
            allowed = (name in STANDARD_HEADERS or name in VECTOR_HEADERS
                       or name.startswith(LIBRARY_FOLDERS))
        else:
            allowed = (lib_dir / name).is_file() and lib_dir in (lib_dir / name).resolve().parents
        if not allowed:
            wrong.append("%s includes %s%s%s" % (path.relative_to(lib_dir.parent), kind, name,
                                                 ">" if kind == "<" else '"'))
    return wrong


def compile_alone(lib_dir, command, path):
    """The compiler's complaint about `path` compiled on its own, or None."""
    if path.suffix == ".hpp":
        # A header as the first and only include of a file: it brings all it needs.
        source = '#include "%s"\n' % path.relative_to(lib_dir).as_posix()
        arguments = command + ["-x", "c++", "-"]
    else:
        source = None
        arguments = command + [str(path)]
    result = subprocess.run(arguments, input=source, capture_output=True, text=True, check=False)
    if result.returncode != 0:
        return "%s:\n%s" % (path.relative_to(lib_dir.parent), result.stderr)
    return None


def main():
    source_dir = pathlib.Path(sys.argv[1]).resolve()
    libraries_dir = pathlib.Path(sys.argv[2]).resolve()
    compiler = sys.argv[3:]
    lib_dir = source_dir / "lib"
    files = sorted(path for path in lib_dir.rglob("*") if path.suffix in (".cpp", ".hpp"))
    if not files:
        sys.exit("no sources in %s" % lib_dir)
    wrong = [line for path in files for line in wrong_includes(lib_dir, path)]
    command = compiler + ["-std=c++20", "-fsyntax-only", "-Werror", "-I", str(lib_dir),
                          "-isystem", str(libraries_dir), "-DFMT_HEADER_ONLY"]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        failed = [complaint for complaint in
                  pool.map(lambda path: compile_alone(lib_dir, command, path), files) if complaint]
    for message in wrong + failed:
        print(message)
    print("%d files of lib/: %d wrong includes, %d that do not compile alone with %s"
          % (len(files), len(wrong), len(failed), compiler[0]))
    return 1 if wrong or failed else 0


if __name__ == "__main__":
    sys.exit(main())
