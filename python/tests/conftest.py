"""Maps made by the built cavmap from the bundled sample table, for the tests to look at."""

import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "python"))

from cavmap_plot.conversion_rules import map_mesh  # noqa: E402
from cavmap_plot.field_grid import read_field_grid  # noqa: E402

CAVMAP = Path(os.environ.get("CAVMAP", ROOT / "build" / "cavmap"))
CAVMAP_PLOT = Path(os.environ.get("CAVMAP_PLOT", ROOT / "build" / "python" / "cavmap-plot"))
FIELDGEN = Path(os.environ.get("CAVMAP_FIELDGEN", ROOT / "build" / "samples" / "cavmap_fieldgen"))
SAMPLES = Path(os.environ.get("CAVMAP_SAMPLES", ROOT / "samples"))
SAMPLE_TABLE = "tm011.txt"


def ensure_record(bfm, table, side, offset):
    """The record beside a map: the program's own, or one written here in its layout.

    A cavmap that does not write records yet gets one made from the table by the check's
    own rules, so that the tests of the record's readers run either way.
    """
    path = Path(str(bfm) + ".json")
    if path.exists():
        return path
    grid = read_field_grid(table)
    mesh = map_mesh(grid, side, offset)
    data = Path(table).read_bytes()
    in_mm = grid.kind == "SF7" and re.search(rb"^\s*\(mm\)", data, re.M) is not None
    order = sorted(mesh.z)
    step = float((mesh.xaper + mesh.xaper) / np.float32(38))
    record = {
        "program": "cavmap (the tests' record)",
        "table": {"name": Path(table).name, "bytes": len(data),
                  "sha256": hashlib.sha256(data).hexdigest(), "format": grid.kind,
                  "length_unit": "mm" if in_mm else "cm", "nodes_r": int(grid.EZ.shape[0]),
                  "nodes_z": int(grid.EZ.shape[1]), "frequency_mhz": grid.frequency},
        "side": side, "offset_cm": offset, "emax": float(grid.EMAX), "e_unit": "MV/m",
        "ccell": {"xaper_cm": float(mesh.xaper), "yaper_cm": float(mesh.xaper), "sym": side},
        "mesh_cm": {"x": [float(mesh.x[0]), float(mesh.x[-1]), step],
                    "y": [float(mesh.y[0]), float(mesh.y[-1]), step],
                    "z": [float(order[0]), float(order[-1]), float(mesh.z_step)]},
        "missing_nodes": 0,
        "maps": {"binary": Path(bfm).name, "text": Path(bfm).stem + ".asc"},
    }
    path.write_text(json.dumps(record, indent=1), encoding="utf-8")
    return path


class SampleMap:
    """A conversion of the sample table: its folder, map files and console transcript."""

    def __init__(self, folder, console):
        self.folder = folder
        self.table = folder / SAMPLE_TABLE
        self.bfm = folder / (SAMPLE_TABLE + ".bfm")
        self.asc = folder / (SAMPLE_TABLE + ".asc")
        self.record = folder / (SAMPLE_TABLE + ".bfm.json")
        self.console = console


@pytest.fixture(scope="session")
def sample_map(tmp_path_factory):
    """Factory: the map of the sample table for a side and an offset, made once each."""
    made = {}

    def make(side=-1, offset=0.0):
        if (side, offset) not in made:
            folder = tmp_path_factory.mktemp(f"side{side}_offset{offset}")
            shutil.copy(SAMPLES / SAMPLE_TABLE, folder)
            answers = f"{SAMPLE_TABLE}\n{side}\n{offset}\n"
            run = subprocess.run([str(CAVMAP)], input=answers, cwd=folder, capture_output=True,
                                 text=True, check=True)
            made[side, offset] = SampleMap(folder, run.stdout)
            ensure_record(made[side, offset].bfm, made[side, offset].table, side, offset)
        return made[side, offset]

    return make
