"""cavmap-check, the C++ program, against the Python model of the conversion and the check.

The model reads the tables with readers of its own and recomputes the map in double
precision; the program reads them with cavmap's reader and makes the map with cavmap's
kernel. On generated tables of each format, both sides, an offset and maps made wrong on
purpose, both must give the same verdicts, findings and figures.
"""

import json
import math
import shutil
import subprocess

import numpy as np
import pytest

from cavmap_plot import read_map, read_record
from cavmap_plot.mapfile import RECORD_DTYPE
from conftest import CAVMAP, CAVMAP_CHECK, FIELDGEN
from model.field_grid import read_field_grid
from model.report import build_report

FREQUENCY_MHZ = 3023.7  # the sample's TM011 mode, near enough to be "stated"


def convert(folder, name, side, offset, *generator_options):
    folder.mkdir(parents=True, exist_ok=True)
    table = folder / name
    subprocess.run([str(FIELDGEN), *generator_options, "--output", str(table)], check=True)
    subprocess.run([str(CAVMAP), name, "--side", str(side), "--offset", str(offset), "--no-asc"],
                   cwd=folder, check=True, capture_output=True)
    return folder / (name + ".bfm"), table


def verdict_without_rf_focusing(program):
    """The program's verdict without the RF focusing's findings, which the model does not
    hold (the section's own tests are the C++ ones, against closed forms)."""
    count = sum(len(found) for section, found in program["finding_codes"].items()
                if section != "transverse")
    return "consistent" if count == 0 else f"{count} finding" + ("s" if count > 1 else "")


def program_report(bfm, *options):
    run = subprocess.run([str(CAVMAP_CHECK), str(bfm), "--json", *map(str, options)],
                         capture_output=True, text=True)
    assert run.returncode in (0, 3), run.stderr
    report = json.loads(run.stdout)
    assert run.returncode == (0 if report["verdict"] == "consistent" else 3)
    return report


def model_report(bfm, table, side, offset, frequency_mhz):
    record = read_record(bfm)
    return build_report(read_map(bfm), read_field_grid(table), side, offset, frequency_mhz,
                        record=record, table_path=table)


def flip_one_value(bfm):
    """A map edited by hand: one EZ near the axis changed by 1 % of EMAX."""
    records = np.fromfile(bfm, dtype=RECORD_DTYPE)
    records["fields"][50 * 39 * 39 + 19 * 39 + 19, 2] += 0.01
    records.tofile(bfm)


# Figures that both compute the same way, up to the rounding of single-precision inputs, and
# their tolerance (relative, or absolute where the figure may be near 0).
CLOSE = {
    ("resolution", "rms"): 1e-4,
    ("energy_gain", "map", "v0_mv"): 1e-9,
    ("energy_gain", "table", "v0_mv"): 1e-6,
    ("table_physics", "ampere_mhz"): 1e-9,
    ("map_physics", "ampere_mhz"): 1e-9,
    ("tracker_view", "rms"): 1e-9,
    ("driving", "amplitude_per_v0"): 1e-9,
    ("driving", "length_cm"): 0.0,
    ("xaper_cm",): 0.0,
}
WITH_FREQUENCY = {
    ("energy_gain", "map", "transit_time_factor"): 1e-9,
    ("energy_gain", "map", "phase_deg"): 1e-9,
}


def figure(report, path):
    for key in path:
        report = report[key]
    return report


CASES = {
    # name: (format options, side converted, offset converted, side checked, offset checked,
    #        frequency given, edit the map)
    "SHY, side -1": ((), -1, 0.0, None, None, FREQUENCY_MHZ, False),
    "SHY, side 1 with an offset": ((), 1, 0.5, None, None, FREQUENCY_MHZ, False),
    "SF7, side 1": (("--format", "sf7", "--nr", "21", "--nz", "81"), 1, 0.0, None, None, None,
                    False),
    "T7 (its own frequency), side -1": (("--format", "t7", "--zmin", "2", "--zmax", "6.4"), -1,
                                        0.0, None, None, None, False),
    "SF7 in mm": (("--format", "sf7", "--units", "mm"), -1, 0.0, None, None, FREQUENCY_MHZ,
                  False),
    "a wrong side": (("--format", "t7"), 1, 0.0, -1, None, None, False),
    "a forgotten offset": ((), -1, 0.3, None, 0.0, FREQUENCY_MHZ, False),
    "a map edited by hand": (("--format", "sf7"), -1, 0.0, None, None, FREQUENCY_MHZ, True),
    "a coarse table": (("--format", "t7", "--nr", "5", "--nz", "9"), -1, 0.0, None, None, None,
                       False),
}


@pytest.mark.parametrize("case", CASES, ids=list(CASES))
def test_the_program_and_the_model_agree(tmp_path, case):
    options, side, offset, side_checked, offset_checked, frequency, edit = CASES[case]
    name = "table.t7" if "t7" in options else "table.txt"
    bfm, table = convert(tmp_path, name, side, offset, *options)
    if edit:
        flip_one_value(bfm)
    given = []
    if side_checked is not None:
        given += ["--side", side_checked]
    if offset_checked is not None:
        given += ["--offset", offset_checked]
    if frequency is not None:
        given += ["--frequency", frequency]
    program = program_report(bfm, *given)
    record = read_record(bfm)
    stated = frequency or record.frequency_mhz
    model = model_report(bfm, table, program["side"], program["offset_cm"], stated)

    assert verdict_without_rf_focusing(program) == model["verdict"]
    assert {section: found for section, found in program["finding_codes"].items()
            if section != "transverse"} == model["finding_codes"]
    assert [len(found) for found in program["findings"].values()] == \
        [len(found) for found in program["finding_codes"].values()]
    assert program["not_verified"] == model["not_verified"]
    assert program["faithfulness"].get("matches") == model["faithfulness"].get("matches")
    # The program compares with its own map, bit for bit; the model within single precision.
    for part in ("e", "b"):
        mine, theirs = program["faithfulness"][part]["largest"], model["faithfulness"][part]["largest"]
        assert mine == pytest.approx(theirs, abs=1e-6) or (mine > 1e-5 and theirs > 1e-5)
    checks = dict(CLOSE)
    if stated:
        checks.update(WITH_FREQUENCY)
    for path, tolerance in checks.items():
        assert figure(program, path) == pytest.approx(figure(model, path), rel=tolerance,
                                                      abs=1e-12), path


def test_the_program_and_the_model_name_the_same_fault_of_units(tmp_path):
    bfm, table = convert(tmp_path, "mm.sf7", -1, 0.0, "--format", "sf7", "--units", "mm")
    # The table written in mm, its units line then claiming cm: lengths ten times too long.
    text = table.read_text()
    heading = text.index("(mm)")
    line_end = text.index("\n", heading)
    table.write_text(text[:heading] + text[heading:line_end].replace("(mm)", "(cm)")
                     + text[line_end:])
    subprocess.run([str(CAVMAP), table.name, "--side", "-1", "--offset", "0", "--no-asc"],
                   cwd=tmp_path, check=True, capture_output=True)
    program = program_report(bfm, "--frequency", FREQUENCY_MHZ)
    model = model_report(bfm, table, -1, 0.0, FREQUENCY_MHZ)
    assert verdict_without_rf_focusing(program) == model["verdict"] == "1 finding"
    assert program["finding_codes"]["table_physics"] == model["finding_codes"]["table_physics"] \
        == ["table_physics.frequency"]
    assert program["table_physics"]["suspected_unit"] == model["table_physics"]["suspected_unit"]
    assert math.isclose(program["table_physics"]["ampere_mhz"],
                        model["table_physics"]["ampere_mhz"], rel_tol=1e-9)
