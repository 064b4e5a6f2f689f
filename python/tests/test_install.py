"""The package installs into a fresh venv offline, with Debian's setuptools
and pybind11, from a copy of the sources (so that the test writes nothing
into them), and the installed module is the exact one."""

import os
import shutil
import subprocess
import sys

from conftest import SOURCE_DIR

CHECK = """
import numpy, permittivity
assert permittivity.__file__.startswith(%r), permittivity.__file__
assert permittivity.refractive_index(2.5, 0.1) == (1.5814548998690037, 0.03161645646938249)
assert permittivity.refractive_index(-4.0, 0.0) == (0.0, 2.0)
print(permittivity.table(numpy.array([2.5]), numpy.array([0.1]), rh=[100.0])["n"][0])
"""


def test_pip_installs_the_package_into_a_fresh_venv_offline(tmp_path):
    sources = tmp_path / "sources"
    shutil.copytree(SOURCE_DIR, sources, ignore=shutil.ignore_patterns(
        ".git", "build", "__pycache__", "*.egg-info", "venv"))
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)],
                   check=True)
    environment = {name: value for name, value in os.environ.items()
                   if name not in ("PYTHONPATH", "PIP_INDEX_URL", "PIP_FIND_LINKS")}
    environment.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "2")
    installed = subprocess.run(
        [str(venv / "bin" / "pip"), "install", str(sources / "python"), "--no-build-isolation",
         "--no-index", "--disable-pip-version-check"],
        env=environment, capture_output=True, text=True, timeout=540)
    assert installed.returncode == 0, installed.stdout + installed.stderr
    site = subprocess.run([str(venv / "bin" / "python"), "-c",
                           "import sysconfig; print(sysconfig.get_paths()['purelib'])"],
                          env=environment, capture_output=True, text=True, check=True).stdout
    checked = subprocess.run([str(venv / "bin" / "python"), "-c", CHECK % site.strip()],
                             env=environment, cwd=tmp_path, capture_output=True, text=True)
    assert (checked.returncode, checked.stdout, checked.stderr) == (0, "2.0870799578774357\n", "")
