"""cavmap-check, the C++ program: the sample's figures against its closed form, and faults made
on purpose."""

import json
import math
import re
import shutil
import subprocess

import numpy as np
import pytest

from cavmap_plot.mapfile import RECORD_DTYPE
from conftest import CAVMAP, CAVMAP_CHECK, FIELDGEN

# The TM011 mode of the sample (samples/tm011_mode.h): lengths in cm, E0 in MV/m.
RADIUS, LENGTH, E0 = 6.0, 6.4, 20.0
KR = 2.404825557695773 / RADIUS
KZ = math.pi / LENGTH
K = math.hypot(KR, KZ)
FREQUENCY_MHZ = 29979245800.0 * K / (2 * math.pi) / 1e6
MAP_PLANE_STEPS = 98
CM = 0.01  # m


def closed_form_voltages():
    """V0 = ∫|Ez| dz and the v = c voltage ∫ Ez e^{ikz} dz on the axis, in MV."""
    v0 = E0 * 2 / KZ * CM
    voltage = E0 * 1j * K * (1 + np.exp(1j * K * LENGTH)) / (K**2 - KZ**2) * CM
    return v0, voltage


def linear_error(step):
    """Bound on ∫ of the error of a linear interpolation of E0 cos(kz z) with this step (MV).

    A straight line between samples h apart lies within h² max|f''| / 8 of f.
    """
    return LENGTH * E0 * (step * KZ) ** 2 / 8 * CM


def convert(table, side=-1, offset=0.0):
    """Convert a table in its own folder; return the map's path (its record beside it)."""
    subprocess.run([str(CAVMAP), table.name, "--side", str(side), "--offset", str(offset)],
                   cwd=table.parent, check=True, capture_output=True)
    return table.parent / (table.name + ".bfm")


def generate(folder, name, *options, transform=None):
    """A table of the TM011 mode from the generator, optionally rewritten by ``transform``."""
    folder.mkdir(exist_ok=True)
    path = folder / name
    subprocess.run([str(FIELDGEN), *options, "--output", str(path)], check=True)
    if transform:
        path.write_text(transform(path.read_text()))
    return path


def check_arguments(bfm, table=None, side=None, offset=None, frequency_mhz=None):
    """The command line of a check: the map, then each setting given."""
    arguments = [bfm]
    for option, value in (("--table", table), ("--side", side), ("--offset", offset),
                          ("--frequency", frequency_mhz)):
        if value is not None:
            arguments += [option, value]
    return [str(argument) for argument in arguments]


def report_of(bfm, table, side=-1, offset=0.0, frequency_mhz=None):
    """The figures cavmap-check gives (--json) for a map checked against a table."""
    run = subprocess.run([str(CAVMAP_CHECK), *check_arguments(bfm, table, side, offset,
                                                              frequency_mhz), "--json"],
                         capture_output=True, text=True)
    assert run.returncode in (0, 3), run.stderr
    return json.loads(run.stdout)


@pytest.fixture(scope="session")
def sample_report(sample_map):
    made = sample_map()
    return report_of(made.bfm, made.table, frequency_mhz=FREQUENCY_MHZ)


def test_sample_matches_its_closed_form(sample_report):
    report = sample_report
    assert report["verdict"] == "consistent"
    table_step, map_step = LENGTH / 160, LENGTH / MAP_PLANE_STEPS
    # The sample's values carry six significant digits.
    digits = 5e-6 * E0 * LENGTH * CM
    v0, voltage = closed_form_voltages()
    gain = report["energy_gain"]
    map_bound = linear_error(table_step) + linear_error(map_step) + digits
    table_bound = linear_error(table_step) + digits
    for source, bound in (("map", map_bound), ("table", table_bound)):
        figures = gain[source]
        assert figures["v0_mv"] == pytest.approx(v0, abs=bound)
        assert figures["v_mv"] == pytest.approx(abs(voltage), abs=bound)
        assert math.radians(figures["phase_deg"] - math.degrees(np.angle(voltage))) == \
            pytest.approx(0, abs=bound / abs(voltage))
        transit = abs(voltage) / v0
        assert figures["transit_time_factor"] == pytest.approx(transit, abs=2 * bound / v0)
    # Central differences err by (h k)² / 6 of the derivative; the printed digits by their
    # rounding over twice the spacing, relative to the derivative's size k |H|.
    dr, dz = RADIUS / 40, LENGTH / 160
    truncation = ((dr * KR) ** 2 + (dz * KZ) ** 2) / 6
    rounding = 5e-6 / (2 * min(dr * KR, dz * KZ))
    assert report["table_physics"]["ampere_mhz"] == pytest.approx(
        FREQUENCY_MHZ, rel=truncation + rounding)
    # The map's mesh is 0.3 cm across and its field piecewise linear between the table's nodes.
    step = 2 * 0.95 * RADIUS / 38
    assert report["map_physics"]["ampere_mhz"] == pytest.approx(
        FREQUENCY_MHZ, rel=((step * KR) ** 2 + (map_step * KZ) ** 2) / 6 + truncation + rounding)
    assert report["faithfulness"]["e"]["largest"] < 1e-6
    assert report["faithfulness"]["b"]["largest"] < 1e-6


def negate_transverse_b(bfm, copy):
    records = np.fromfile(bfm, dtype=RECORD_DTYPE)
    records["fields"][:, 3:5] *= -1
    records.tofile(copy)
    return copy


def mm_labelled_cm(text):
    heading = text.index("(mm)")
    line_end = text.index("\n", heading)
    return text[:heading] + text[heading:line_end].replace("(mm)", "(cm)") + text[line_end:]


def e_in_volts_per_metre(text):
    """A T7 or SF7 table's Ez, Er and |E| written in V/m instead of MV/m."""
    lines = text.split("\n")
    e_columns = {4: (0, 1, 2), 6: (2, 3, 4)}  # values in a row: columns that hold E
    for index in range(3, len(lines)):
        values = lines[index].split()
        if len(values) not in e_columns or not re.fullmatch(r"-?[\d.]+E[+-]\d+", values[-1]):
            continue
        for column in e_columns[len(values)]:
            values[column] = f"{float(values[column]) * 1e6:.6E}"
        lines[index] = " ".join(values)
    return "\n".join(lines)


def radial_step_in_ez(text):
    """An SF7 table whose Ez steps up by 20 MV/m (EMAX) beyond r = 3 cm."""
    lines = text.split("\n")
    for index, line in enumerate(lines):
        values = line.split()
        if len(values) == 6 and re.fullmatch(r"-?[\d.]+E[+-]\d+", values[2]) and float(values[1]) > 3:
            values[2] = f"{float(values[2]) + 20.0:.6E}"
            lines[index] = " ".join(values)
    return "\n".join(lines)


FAULTS = {
    # name: (make the map and table, check options, section that must find it, the code of
    # its finding, and what else its figures must say)
    "wrong side": (lambda made, tmp: (made(side=1).bfm, made(side=1).table), {"side": -1},
                   "faithfulness", "faithfulness.e_and_h",
                   lambda report: report["faithfulness"]["matches"] == {"side": 1, "offset_cm": 0}),
    "wrong side, offset forgotten": (
        lambda made, tmp: (made(side=1).bfm, made(side=1).table), {"side": -1, "offset": 0.5},
        "faithfulness", "faithfulness.e_and_h",
        lambda report: report["faithfulness"]["matches"] == {"side": 1, "offset_cm": 0}),
    "offset forgotten": (lambda made, tmp: (made(offset=0.5).bfm, made(offset=0.5).table), {},
                         "faithfulness", "faithfulness.e_and_h",
                         lambda report: report["faithfulness"]["e"]["largest"] >
                         report["thresholds"]["faithfulness"]),
    "BX and BY negated": (lambda made, tmp: (negate_transverse_b(made().bfm, tmp / "negated.bfm"),
                                             made().table), {},
                          "map_physics", "map_physics.frequency",
                          lambda report: report["map_physics"]["ampere_mhz"] < 0),
    "mm labelled cm": (lambda made, tmp: (
        convert(t := generate(tmp / "mm", "mm.sf7", "--format", "sf7", "--units", "mm",
                              transform=mm_labelled_cm)), t),
        {"frequency_mhz": FREQUENCY_MHZ}, "table_physics", "table_physics.frequency",
        lambda report: report["table_physics"]["suspected_unit"] == [
            "lengths in mm read as cm", "a stated frequency ten times too high"]),
    "a step in Ez the map's mesh cannot carry": (lambda made, tmp: (
        convert(t := generate(tmp / "step", "step.sf7", "--format", "sf7",
                              transform=radial_step_in_ez)), t),
        {}, "tracker_view", "tracker_view.rms_beam",
        lambda report: report["tracker_view"]["rms_beam"] > report["thresholds"]["tracker_view"]),
    "E in V/m": (lambda made, tmp: (
        convert(t := generate(tmp / "vm", "vm.t7", "--format", "t7",
                              transform=e_in_volts_per_metre)), t),
        {}, "table_physics", "table_physics.frequency",
        lambda report: "E in V/m read as MV/m" in report["table_physics"]["suspected_unit"]),
    "table too coarse": (lambda made, tmp: (
        convert(t := generate(tmp / "coarse", "coarse.t7", "--format", "t7", "--nr", "5",
                              "--nz", "9")), t),
        {}, "resolution", "resolution.rms",
        lambda report: report["resolution"]["rms"] > report["thresholds"]["resolution"]),
    "E in V/m, no frequency stated": (lambda made, tmp: (
        convert(t := generate(tmp / "vm", "vm.sf7", "--format", "sf7",
                              transform=e_in_volts_per_metre)), t),
        {}, "table_physics", "table_physics.implausible_frequency",
        lambda report: report["table_physics"]["suspected_unit"][0].startswith("E in V/m")),
}


@pytest.mark.parametrize("fault", FAULTS, ids=list(FAULTS))
def test_a_fault_is_found_by_its_section(sample_map, tmp_path, fault):
    make, options, section, code, figures_say = FAULTS[fault]
    bfm, table = make(sample_map, tmp_path)
    report = report_of(bfm, table, **options)
    assert code in report["finding_codes"][section], report["finding_codes"]
    assert figures_say(report), report[section]
    assert report["verdict"] != "consistent"


def test_sf7_and_t7_forms_give_the_same_report(tmp_path):
    reports = []
    for kind in ("sf7", "t7"):
        table = generate(tmp_path / kind, f"tm011.{kind}", "--format", kind, "--nr", "21",
                         "--nz", "81")
        reports.append(report_of(convert(table), table, frequency_mhz=FREQUENCY_MHZ))
    sf7, t7 = reports
    assert sf7["verdict"] == t7["verdict"] == "consistent"
    for section in ("faithfulness", "resolution", "energy_gain", "table_physics", "map_physics"):
        if section == "table_physics":
            t7[section]["stated_mhz"] = sf7[section]["stated_mhz"]
        assert json.dumps(sf7[section]) == json.dumps(t7[section]), section


class Printed:
    """What a run printed, as capsys gives it."""

    def __init__(self, out, err):
        self.out, self.err = out, err


def run_check(arguments, capsys=None):
    run = subprocess.run([str(CAVMAP_CHECK), *map(str, arguments)], capture_output=True, text=True)
    return run.returncode, Printed(run.stdout, run.stderr)


def test_command_prints_each_section_and_the_same_figures_as_json(sample_map, capsys):
    made = sample_map()
    arguments = [made.bfm, "--table", made.table, "--frequency", FREQUENCY_MHZ]
    status, printed = run_check(arguments, capsys)
    text = printed.out
    assert status == 0
    verdicts = re.findall(r"^  verdict: (.*)$", text, re.M)
    assert verdicts == ["consistent"] * 7
    assert text.rstrip().endswith("\nverdict: consistent")
    status, printed = run_check(arguments + ["--json"], capsys)
    figures = json.loads(printed.out)
    assert status == 0 and figures["verdict"] == "consistent"
    assert f"map: V0 = {figures['energy_gain']['map']['v0_mv']:.7g} MV" in text
    assert f"{figures['table_physics']['ampere_mhz']:.6g} MHz" in text


def test_command_exit_status_for_a_finding_and_for_bad_input(sample_map, tmp_path, capsys):
    upstream = sample_map(side=1)
    status, printed = run_check([upstream.bfm, "--side", "-1"], capsys)
    assert status == 3 and re.search(r"^verdict: \d+ findings?: ", printed.out, re.M)
    for arguments, status_wanted, reason in (
            ([upstream.bfm, "--table", tmp_path / "none.txt"], 2, "none.txt"),
            ([upstream.asc, "--table", upstream.table], 2, "is a text map that cavmap wrote"),
            ([upstream.bfm, "--frequency", "-5"], 64, "--frequency")):
        status, printed = run_check(arguments, capsys)
        assert status == status_wanted and printed.err.startswith("cavmap-check: ")
        assert reason in printed.err and printed.err.count("\n") == 1


def test_structure_alone_prints_what_the_plot_check_prints(sample_map, tmp_path, capsys):
    from cavmap_plot.cli import main as plot_main

    bfm = str(sample_map().bfm)
    assert plot_main(["--check", bfm]) == 0
    plotted = capsys.readouterr().out
    status, printed = run_check([bfm, "--structure"], capsys)
    assert status == 0 and printed.out == plotted
    # Without a record and without --table that is all it can do, and it says so.
    alone = tmp_path / "renamed.bfm"
    shutil.copy(bfm, alone)
    status, printed = run_check([alone], capsys)
    assert status == 0 and printed.out.startswith(plotted.replace(bfm, str(alone)))
    assert printed.out.endswith("not checked against its table: no record beside the map "
                                "(renamed.bfm.json) and no --table\n")


def test_driving_figures_of_the_sample_against_its_closed_form(sample_report):
    driving = sample_report["driving"]
    v0, voltage = closed_form_voltages()
    bound = (linear_error(LENGTH / 160) + linear_error(LENGTH / MAP_PLANE_STEPS)
             + 5e-6 * E0 * LENGTH * CM)
    assert driving["emax"] == E0 and driving["e_unit"] == "MV/m"
    assert driving["length_cm"] == pytest.approx(LENGTH, abs=1e-6)
    assert driving["v0_mv"] == pytest.approx(v0, abs=bound)
    # On the axis Ez = E0 cos(kz z): E0 averages to 2 E0 / pi over the cavity.
    assert driving["e0_mv_per_m"] == pytest.approx(2 * E0 / math.pi, rel=bound / v0)
    assert driving["emax_over_e0"] == pytest.approx(math.pi / 2, rel=bound / v0)
    assert driving["amplitude_per_v0"] * v0 == pytest.approx(E0, rel=bound / v0)
    assert driving["amplitude_per_e0"] == driving["emax_over_e0"]
    assert driving["transit_time_factor"] == pytest.approx(abs(voltage) / v0, abs=2 * bound / v0)
    assert driving["phase_deg"] == pytest.approx(math.degrees(np.angle(voltage)),
                                                 abs=math.degrees(bound / abs(voltage)))
    assert driving["ccell"] == {"xaper_cm": float(np.float32(RADIUS) * np.float32(0.95)),
                                "yaper_cm": float(np.float32(RADIUS) * np.float32(0.95)), "sym": -1}


def metal_block(text):
    """An SF7 table without any field at r > 4 cm, z < 2 cm, as if metal filled it there."""
    lines = text.split("\n")
    for index, line in enumerate(lines):
        values = line.split()
        if (len(values) == 6 and re.fullmatch(r"-?[\d.]+E[+-]\d+", values[2])
                and float(values[1]) > 4 and float(values[0]) < 2):
            lines[index] = " ".join(values[:2] + ["0.000000E+00"] * 4)
    return "\n".join(lines)


def test_divergence_is_shown_off_metal_walls_only(tmp_path):
    table = generate(tmp_path / "metal", "metal.sf7", "--format", "sf7", transform=metal_block)
    report = report_of(convert(table), table)
    clean = report_of(convert(generate(tmp_path / "clean", "clean.sf7", "--format", "sf7")),
                      tmp_path / "clean" / "clean.sf7")
    # Across the block's face E jumps to 0; off it the field is the sample's own mode.
    for section in ("table_physics", "map_physics"):
        divergence, whole = report[section]["divergence"], clean[section]["divergence"]
        count = "nodes" if section == "table_physics" else "points"
        assert divergence[count] < whole[count]
        assert divergence["largest"] <= whole["largest"] * 1.5, section


def test_lengths_in_mm_read_as_cm_are_not_verified_without_a_frequency(tmp_path, capsys):
    table = generate(tmp_path / "mm", "mm.sf7", "--format", "sf7", "--units", "mm",
                     transform=mm_labelled_cm)
    bfm = convert(table)
    status, printed = run_check([bfm], capsys)
    assert status == 0
    assert printed.out.endswith("\nverdict: consistent, lengths not verified (no frequency: "
                                "give --frequency MHZ)\n")
    status, printed = run_check([bfm, "--json"], capsys)
    figures = json.loads(printed.out)
    assert status == 0 and figures["verdict"] == "consistent"
    assert figures["not_verified"] == [{"what": "lengths",
                                        "why": "no frequency: give --frequency MHZ"}]
    status, printed = run_check([bfm, "--frequency", FREQUENCY_MHZ, "--json"], capsys)
    assert status == 3 and json.loads(printed.out)["table_physics"]["suspected_unit"] == [
        "lengths in mm read as cm", "a stated frequency ten times too high"]


def test_program_runs_from_another_folder(sample_map, tmp_path):
    made = sample_map()
    shutil.copy(made.bfm, tmp_path / "m.bfm")
    shutil.copy(made.table, tmp_path / "t.txt")
    run = subprocess.run([str(CAVMAP_CHECK), "m.bfm", "--table", "t.txt", "--json"],
                         cwd=tmp_path, capture_output=True, text=True)
    assert run.returncode == 0 and json.loads(run.stdout)["verdict"] == "consistent"


def test_upstream_map_with_an_offset_is_consistent_when_told_so(sample_map):
    made = sample_map(side=1, offset=0.5)
    report = report_of(made.bfm, made.table, side=1, offset=0.5, frequency_mhz=FREQUENCY_MHZ)
    assert report["verdict"] == "consistent", report["findings"]
