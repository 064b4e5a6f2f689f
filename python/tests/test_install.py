"""The package installs into a fresh venv offline, with Debian's setuptools
and pybind11, from a copy of the sources (so that the tests write nothing
into them), and the installed module is the exact one; its wheel carries the
project's licence."""

import email.parser
import os
import shutil
import subprocess
import sys
import zipfile

import pytest

from conftest import SOURCE_DIR

CHECK = """
import numpy, permittivity
assert permittivity.__file__.startswith(%r), permittivity.__file__
assert permittivity.refractive_index(2.5, 0.1) == (1.5814548998690037, 0.03161645646938249)
assert permittivity.refractive_index(-4.0, 0.0) == (0.0, 2.0)
print(permittivity.table(numpy.array([2.5]), numpy.array([0.1]), rh=[100.0])["n"][0])
"""


@pytest.fixture(scope="module")
def venv(tmp_path_factory):
    """A copy of the sources, a fresh venv with the system's packages, and
    the environment for its pip: that of the tests without their module's
    path and without any index."""
    folder = tmp_path_factory.mktemp("install")
    sources = folder / "sources"
    shutil.copytree(SOURCE_DIR, sources, ignore=shutil.ignore_patterns(
        ".git", "build", "__pycache__", "*.egg-info", "venv"))
    venv = folder / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)],
                   check=True)
    environment = {name: value for name, value in os.environ.items()
                   if name not in ("PYTHONPATH", "PIP_INDEX_URL", "PIP_FIND_LINKS")}
    environment.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "2")

    def pip(*arguments):
        done = subprocess.run(
            [str(venv / "bin" / "pip"), *arguments, "--no-build-isolation", "--no-index",
             "--disable-pip-version-check"],
            env=environment, capture_output=True, text=True, timeout=540)
        assert done.returncode == 0, done.stdout + done.stderr

    return folder, sources / "python", venv, environment, pip


def test_pip_installs_the_package_into_a_fresh_venv_offline(venv):
    folder, package, venv, environment, pip = venv
    pip("install", str(package))
    site = subprocess.run([str(venv / "bin" / "python"), "-c",
                           "import sysconfig; print(sysconfig.get_paths()['purelib'])"],
                          env=environment, capture_output=True, text=True, check=True).stdout
    checked = subprocess.run([str(venv / "bin" / "python"), "-c", CHECK % site.strip()],
                             env=environment, cwd=folder, capture_output=True, text=True)
    assert (checked.returncode, checked.stdout, checked.stderr) == (0, "2.0870799578774357\n", "")


def test_the_wheel_holds_the_package_and_the_projects_licence(venv):
    folder, package, _, _, pip = venv
    wheels = folder / "wheels"
    pip("wheel", str(package), "--no-deps", "-w", str(wheels))
    (wheel,) = wheels.glob("permittivity-*.whl")
    with zipfile.ZipFile(wheel) as archive:
        names = archive.namelist()
        (info,) = {name.split("/")[0] for name in names if name.endswith(".dist-info/METADATA")}
        metadata = email.parser.Parser().parsestr(archive.read(f"{info}/METADATA").decode())
        licence = archive.read(f"{info}/LICENSE")
    assert licence == (SOURCE_DIR / "LICENSE").read_bytes()
    assert metadata.get_all("License-File") == ["LICENSE"]
    assert {"permittivity/__init__.py", "permittivity/__init__.pyi", "permittivity/_core.pyi",
            "permittivity/py.typed"} <= set(names)
    assert any(name.startswith("permittivity/_core.") and name.endswith(".so") for name in names)
