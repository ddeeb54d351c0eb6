"""Without numpy, matplotlib or scipy each command says in one line what to install."""

import subprocess
import sys
from pathlib import Path

import pytest

PACKAGE_FOLDER = Path(__file__).resolve().parents[1]

# Run a module as python -m does, with some top-level modules made impossible to import.
HIDING = """
import importlib.abc, runpy, sys
hidden = set(sys.argv[1].split(",")) - {""}
module = sys.argv[2]

class Hide(importlib.abc.MetaPathFinder):
    def find_spec(self, name, path=None, target=None):
        if name.partition(".")[0] in hidden:
            raise ModuleNotFoundError(f"No module named {name!r}", name=name)
        return None

sys.meta_path.insert(0, Hide())
sys.argv = [module] + sys.argv[3:]
runpy.run_module(module, run_name="__main__", alter_sys=True)
"""


def run_without(hidden, module, *arguments):
    return subprocess.run([sys.executable, "-c", HIDING, ",".join(hidden), module,
                           *map(str, arguments)], capture_output=True, text=True,
                          cwd=PACKAGE_FOLDER)


CASES = {
    # name: (hidden, module, what the line must say)
    "picture without numpy": (("numpy",), "cavmap_plot",
                              "cannot import numpy: install numpy and matplotlib for this Python "
                              "(python -m pip install numpy matplotlib)"),
    "picture without matplotlib": (("matplotlib",), "cavmap_plot", "cannot import matplotlib: "),
}


@pytest.mark.parametrize("case", CASES, ids=list(CASES))
def test_a_missing_module_is_one_line_and_status_1(sample_map, case):
    hidden, module, text = CASES[case]
    run = run_without(hidden, module, sample_map().bfm)
    assert run.returncode == 1 and run.stdout == ""
    assert run.stderr.count("\n") == 1 and text in run.stderr


def test_the_picture_does_not_need_scipy(sample_map, tmp_path):
    picture = tmp_path / "p.png"
    run = run_without(("scipy",), "cavmap_plot", sample_map().bfm, "-o", picture)
    assert run.returncode == 0, run.stderr
    assert picture.stat().st_size > 0


def test_the_package_imports_without_numpy_and_reads_maps_with_it(sample_map):
    probe = ("import cavmap_plot, sys; print(sorted(m for m in ('numpy', 'scipy', 'matplotlib') "
             "if m in sys.modules))")
    bare = subprocess.run([sys.executable, "-c", probe], capture_output=True, text=True,
                          cwd=PACKAGE_FOLDER)
    assert bare.stdout == "[]\n"
    from cavmap_plot import read_map

    assert read_map(sample_map().bfm).shape == (99, 39, 39, 6)
