"""Maps made by the built cavmap from the bundled sample table, for the tests to look at."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "python"))

CAVMAP = Path(os.environ.get("CAVMAP", ROOT / "build" / "cavmap"))
CAVMAP_CHECK = Path(os.environ.get("CAVMAP_CHECK", ROOT / "build" / "cavmap-check"))
CAVMAP_PLOT = Path(os.environ.get("CAVMAP_PLOT", ROOT / "build" / "python" / "cavmap-plot"))
FIELDGEN = Path(os.environ.get("CAVMAP_FIELDGEN", ROOT / "build" / "samples" / "cavmap_fieldgen"))
SAMPLES = Path(os.environ.get("CAVMAP_SAMPLES", ROOT / "samples"))
SAMPLE_TABLE = "tm011.txt"


class SampleMap:
    """A conversion of the sample table: its folder, map files and console transcript."""

    def __init__(self, folder, console):
        self.folder = folder
        self.table = folder / SAMPLE_TABLE
        self.bfm = folder / (SAMPLE_TABLE + ".bfm")
        self.asc = folder / (SAMPLE_TABLE + ".asc")
        self.record = folder / (SAMPLE_TABLE + ".bfm.json")  # written by every conversion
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
        return made[side, offset]

    return make
