"""Builds the compiled part of the package with the project's CMake, so that
the module has the core's sources and flags from one place: the core library
and the module target in python/build/temp.*, then the module copied into the
package. The notices of the libraries compiled into the module go beside the
project's licence in the wheel's dist-info, assembled in setuptools' build
folder before setup() reads the licence files."""

import os
import pathlib
import re
import subprocess
import sys
import sysconfig

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

PYTHON_DIR = pathlib.Path(__file__).resolve().parent
SOURCE_DIR = PYTHON_DIR.parent
# Named in pyproject.toml's license-files, relative to this folder.
LIBRARIES_LICENCES = PYTHON_DIR / "build" / "libraries-licences.txt"
# pybind11's licence, as Debian's pybind11-dev (which python3-pybind11
# depends on) states it in the machine-readable copyright format.
PYBIND11_COPYRIGHT = pathlib.Path("/usr/share/doc/pybind11-dev/copyright")


def project_version():
    text = (SOURCE_DIR / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(\s*permittivity\s+VERSION\s+([0-9.]+)", text).group(1)


def debian_copyright_paragraphs(text):
    """The paragraphs of a copyright file in Debian's machine-readable format,
    each a dict of its fields; a field's continuation lines are joined to it
    without their leading blank, a line of one full stop as an empty line."""
    paragraphs = []
    for block in text.strip().split("\n\n"):
        fields = {}
        for line in block.splitlines():
            if line[:1].isspace():
                continued = line[1:]
                fields[name] += "\n" + ("" if continued == "." else continued)
            else:
                name, _, value = line.partition(":")
                fields[name] = value.strip()
        paragraphs.append(fields)
    return paragraphs


def pybind11_notice():
    """pybind11's copyright and licence, as its headers compiled into the
    module carry them."""
    if not PYBIND11_COPYRIGHT.exists():
        sys.exit(f"pybind11's licence is read from {PYBIND11_COPYRIGHT}: "
                 "apt-get install pybind11-dev")
    paragraphs = debian_copyright_paragraphs(PYBIND11_COPYRIGHT.read_text(encoding="utf-8"))
    # The stand-alone License paragraphs: a licence's name, then its text.
    licences = dict(fields["License"].split("\n", 1) for fields in paragraphs
                    if "License" in fields and "Files" not in fields)
    (files,) = [fields for fields in paragraphs if fields.get("Files") == "*"]
    return (f"pybind11 ({paragraphs[0]['Source']}), which binds the core to Python:\n\n"
            f"Copyright (c) {files['Copyright']}\n\n{licences[files['License']]}\n")


def write_libraries_licences():
    """fmt's and fast_float's notices as the program's packages carry them
    (without the Windows program's runtime, which the module does not hold:
    it links the system's C and C++ libraries), and pybind11's."""
    libraries = (SOURCE_DIR / "doc" / "libraries-licences.txt").read_text(encoding="utf-8")
    start = libraries.index("\nfmt (") + 1
    end = libraries.index("\nThe compiler's runtime")
    LIBRARIES_LICENCES.parent.mkdir(parents=True, exist_ok=True)
    LIBRARIES_LICENCES.write_text(
        "The compiled part of this package (permittivity/_core) is built with three\n"
        "libraries, which are under licences of their own:\n\n"
        + libraries[start:end] + "\n" + pybind11_notice(), encoding="utf-8")


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build_dir = pathlib.Path(self.build_temp).resolve() / "cmake"
        # The machine is shared; CMAKE_BUILD_PARALLEL_LEVEL, where set, says more.
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(os.cpu_count() or 1, 4)))
        subprocess.run(["cmake", "-S", str(SOURCE_DIR), "-B", str(build_dir),
                        "-DCMAKE_BUILD_TYPE=Release", "-DPERMITTIVITY_BUILD_TESTS=OFF",
                        "-DPERMITTIVITY_BUILD_PYTHON=ON", f"-DPython_EXECUTABLE={sys.executable}"],
                       check=True)
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "permittivity_python",
                        "--parallel", jobs], check=True)
        built = build_dir / "python" / "permittivity" / ("_core" + sysconfig.get_config_var("EXT_SUFFIX"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        self.copy_file(str(built), str(target))


write_libraries_licences()
setup(version=project_version(), ext_modules=[Extension("permittivity._core", sources=[])],
      cmdclass={"build_ext": CMakeBuild})
