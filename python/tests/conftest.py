"""The program the module is compared with, and the project's generators of
hard inputs (tests/exact_reference.py), as ctest hands them over."""

import os
import pathlib
import subprocess
import sys

import pytest

SOURCE_DIR = pathlib.Path(os.environ.get("PERMITTIVITY_SOURCE_DIR",
                                         pathlib.Path(__file__).resolve().parents[2]))
sys.path.insert(0, str(SOURCE_DIR / "tests"))


@pytest.fixture(scope="session")
def program():
    """Runs the built program with these arguments on this input; its stdout,
    stderr and status."""
    path = os.environ.get("PERMITTIVITY_PROGRAM")
    if not path:
        pytest.skip("PERMITTIVITY_PROGRAM names no built program (ctest sets it)")

    def run(arguments, input_bytes=b"", cwd=None):
        done = subprocess.run([path] + list(arguments), input=input_bytes, capture_output=True,
                              cwd=cwd, timeout=300)
        return done.stdout, done.stderr, done.returncode

    return run
