"""The README's notebook example, run as it stands, prints what the README
shows and draws its plot."""

import os
import re
import subprocess
import sys

import pytest

from conftest import SOURCE_DIR


def example():
    text = (SOURCE_DIR / "README.md").read_text(encoding="utf-8")
    section = text[text.index("## From Python"):]
    code = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    printed = re.search(r"\nprints\n\n((?:    .*\n|\n)+?)\n\S", section).group(1)
    return code, "".join(line[4:] + "\n" for line in printed.rstrip("\n").split("\n"))


def test_the_notebook_example_prints_what_the_readme_shows(tmp_path):
    pytest.importorskip("matplotlib")
    code, printed = example()
    code += "\nfig.savefig('plot.png')\n"
    done = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, capture_output=True,
                          text=True, env=dict(os.environ, MPLBACKEND="Agg"), timeout=120)
    assert (done.returncode, done.stderr) == (0, "")
    assert done.stdout == printed
    assert (tmp_path / "plot.png").stat().st_size > 10000
