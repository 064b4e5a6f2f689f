"""The package installs into a fresh venv offline, with Debian's setuptools
and pybind11, from a copy of the sources (so that the tests write nothing
into them), and the installed module is the exact one; its wheel carries the
project's licence and the notices of the libraries compiled into the module."""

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


MIT_PERMISSION = """Permission is hereby granted, free of charge, to any person obtaining a
copy of this software and associated documentation files (the "Software"), to deal in the
Software without restriction, including without limitation the rights to use, copy, modify,
merge, publish, distribute, sublicense, and/or sell copies of the Software, and to permit
persons to whom the Software is furnished to do so, subject to the following conditions: The
above copyright notice and this permission notice shall be included in all copies or
substantial portions of the Software. THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF
ANY KIND"""
BSD_3_CLAUSE = """Redistribution and use in source and binary forms, with or without
modification, are permitted provided that the following conditions are met: 1. Redistributions
of source code must retain the above copyright notice, this list of conditions and the
following disclaimer. 2. Redistributions in binary form must reproduce the above copyright
notice, this list of conditions and the following disclaimer in the documentation and/or other
materials provided with the distribution. 3. Neither the name of the copyright holder nor the
names of its contributors may be used to endorse or promote products derived from this
software without specific prior written permission. THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT
HOLDERS AND CONTRIBUTORS "AS IS" AND ANY EXPRESS OR IMPLIED WARRANTIES"""
# Each library compiled into the module, in the order the notices name them:
# its heading, its copyright and the texts of its licence.
LIBRARY_NOTICES = [
    ("fmt (https://github.com/fmtlib/fmt)", "Copyright (c) 2012 - present, Victor Zverovich",
     [MIT_PERMISSION, """As an exception, if, as a result of your compiling your source code,
      portions of this Software are embedded into a machine-executable object form of such
      source code, you may redistribute such embedded portions in such object form without
      including the above copyright and permission notices."""]),
    ("fast_float (https://github.com/fastfloat/fast_float)",
     "Copyright (c) 2021 The fast_float authors", [MIT_PERMISSION]),
    ("pybind11 (https://github.com/pybind/pybind11)", "Wenzel Jakob <wenzel.jakob@epfl.ch>",
     [BSD_3_CLAUSE]),
]


def words(text):
    """The text with its line ends and runs of blanks as single spaces, so that
    it compares whatever its wrapping."""
    return " ".join(text.split())


def test_pip_installs_the_package_into_a_fresh_venv_offline(venv):
    folder, package, venv, environment, pip = venv
    pip("install", str(package))
    site = subprocess.run([str(venv / "bin" / "python"), "-c",
                           "import sysconfig; print(sysconfig.get_paths()['purelib'])"],
                          env=environment, capture_output=True, text=True, check=True).stdout
    checked = subprocess.run([str(venv / "bin" / "python"), "-c", CHECK % site.strip()],
                             env=environment, cwd=folder, capture_output=True, text=True)
    assert (checked.returncode, checked.stdout, checked.stderr) == (0, "2.0870799578774357\n", "")


def test_the_wheel_holds_the_package_the_projects_licence_and_the_libraries_notices(venv):
    folder, package, _, _, pip = venv
    wheels = folder / "wheels"
    pip("wheel", str(package), "--no-deps", "-w", str(wheels))
    (wheel,) = wheels.glob("permittivity-*.whl")
    with zipfile.ZipFile(wheel) as archive:
        names = archive.namelist()
        (info,) = {name.split("/")[0] for name in names if name.endswith(".dist-info/METADATA")}
        metadata = email.parser.Parser().parsestr(archive.read(f"{info}/METADATA").decode())
        licence = archive.read(f"{info}/LICENSE")
        notices = words(archive.read(f"{info}/libraries-licences.txt").decode())
    assert licence == (SOURCE_DIR / "LICENSE").read_bytes()
    assert metadata.get_all("License-File") == ["LICENSE", "build/libraries-licences.txt"]
    assert [heading for heading, _, _ in LIBRARY_NOTICES if heading not in notices] == []
    headings = [notices.index(heading) for heading, _, _ in LIBRARY_NOTICES]
    assert headings == sorted(headings)
    for (heading, copyright_line, licence_texts), start, end in zip(
            LIBRARY_NOTICES, headings, headings[1:] + [len(notices)]):
        notice = notices[start:end]
        assert copyright_line in notice, heading
        for text in licence_texts:
            assert words(text) in notice, heading
    # The Windows program's runtime is not in the module, which links the
    # system's C and C++ libraries.
    assert "MinGW" not in notices
    assert {"permittivity/__init__.py", "permittivity/__init__.pyi", "permittivity/_core.pyi",
            "permittivity/py.typed"} <= set(names)
    assert any(name.startswith("permittivity/_core.") and name.endswith(".so") for name in names)
