"""Builds the compiled part of the package with the project's CMake, so that
the module has the core's sources and flags from one place: the core library
and the module target in python/build/temp.*, then the module copied into the
package."""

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


def project_version():
    text = (SOURCE_DIR / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(\s*permittivity\s+VERSION\s+([0-9.]+)", text).group(1)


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


setup(version=project_version(), ext_modules=[Extension("permittivity._core", sources=[])],
      cmdclass={"build_ext": CMakeBuild})
