"""The cavmap-plot command: the picture, bad input, the installed launcher."""

import shutil
import subprocess
import sys
from pathlib import Path

import pytest

from cavmap_plot.cli import main
from conftest import CAVMAP_PLOT


def png_size(path):
    header = path.read_bytes()[:24]
    assert header[:8] == b"\x89PNG\r\n\x1a\n"
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


@pytest.mark.parametrize("with_table, side", [(True, -1), (True, 1), (False, 1)])
def test_picture_has_the_size_asked(sample_map, tmp_path, with_table, side):
    made = sample_map(side)
    out = tmp_path / "picture.png"
    argv = [str(made.bfm), "--side", str(side), "-o", str(out), "--size", "640x480"]
    if with_table:
        argv += ["--table", str(made.table)]
    assert main(argv) == 0
    assert png_size(out) == (640, 480)


def test_picture_goes_beside_the_map_by_default(sample_map):
    made = sample_map()
    assert main([str(made.bfm)]) == 0
    assert png_size(made.folder / "tm011.txt.png") == (1200, 900)


def without_record(made, folder):
    """A copy of the map with no record beside it, as a renamed map has none."""
    return str(shutil.copy(made.bfm, folder / "renamed.bfm"))


BAD_INPUT = {
    "missing map": (lambda m, t: [str(t / "none.bfm")], "none.bfm: No such file"),
    "map is a folder": (lambda m, t: ["--check", str(t)], "Is a directory"),
    "text map given": (lambda m, t: ["--check", str(m.asc)], "wrong size"),
    "missing table": (lambda m, t: [str(m.bfm), "--table", str(t / "no.txt")], "no.txt: No such"),
    "map as table": (lambda m, t: [str(m.bfm), "--table", str(m.bfm)], "not a field table"),
    "side 2": (lambda m, t: [str(m.bfm), "--side", "2"], "invalid choice: 2"),
    "offset not a number": (lambda m, t: [str(m.bfm), "--offset", "x"], "--offset"),
    "offset without table or record": (lambda m, t: [without_record(m, t), "--offset", "1"],
                                       "--offset needs --table"),
    "unwritable picture": (lambda m, t: [str(m.bfm), "-o", str(t / "x" / "p.png")], "cannot write"),
}


@pytest.mark.parametrize("case", BAD_INPUT, ids=list(BAD_INPUT))
def test_bad_input_is_one_line_and_status_2(sample_map, tmp_path, capsys, case):
    arguments, reason = BAD_INPUT[case]
    try:
        status = main(arguments(sample_map(), tmp_path))
    except SystemExit as stop:  # the argument parser stops at once
        status = stop.code
    err = capsys.readouterr().err
    assert status == 2
    assert err.startswith("cavmap-plot: ") and err.count("\n") == 1 and reason in err


def test_launcher_checks_a_map(sample_map):
    run = subprocess.run([str(CAVMAP_PLOT), "--check", str(sample_map().bfm)],
                         capture_output=True, text=True)
    assert run.returncode == 0 and "records: 150579" in run.stdout


def test_launcher_names_what_to_install_when_numpy_is_missing(sample_map):
    # Without its site folders this Python sees neither numpy nor matplotlib.
    run = subprocess.run([sys.executable, "-S", str(CAVMAP_PLOT), "--check", str(sample_map().bfm)],
                         capture_output=True, text=True)
    assert run.returncode == 1
    assert run.stderr.count("\n") == 1 and "python3-numpy python3-matplotlib" in run.stderr


def test_module_runs_without_the_launcher(sample_map):
    package_folder = Path(__file__).resolve().parents[1]
    run = subprocess.run([sys.executable, "-m", "cavmap_plot", "--check", str(sample_map().bfm)],
                         capture_output=True, text=True, cwd=package_folder)
    assert run.returncode == 0 and "records: 150579" in run.stdout
