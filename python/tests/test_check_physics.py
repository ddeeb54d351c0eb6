"""cavmap-check's figures for the tracker: the particle tracked along the axis of the sample
(a whole TM011 cavity) and of a generated half cell, for v = c, electrons and slow protons,
against an integration written here (in time, over the mode's closed form); the table's
shape; the half and the cell; the side found by the crest phase; the options."""

import json
import math
import shutil
import subprocess

import numpy as np
import pytest

from conftest import CAVMAP, CAVMAP_CHECK, FIELDGEN

LENGTH, E0 = 6.4, 20.0  # the sample's cavity (cm) and its peak on-axis field (MV/m)
KZ = math.pi / LENGTH
K_R = 2.404825557695773 / 6.0
SAMPLE_MHZ = 29979245800.0 * math.hypot(K_R, KZ) / (2 * math.pi) / 1e6
LIGHT = 29979245800.0  # cm/s
ELECTRON, PROTON = (0.51099895, -1), (938.27208816, 1)
POSITRON, H_MINUS, ALPHA = (0.51099895, 1), (939.294, -1), (3727.379, 2)


def reference_gains(m, length, frequency_mhz, particle, kinetic, amplitude, phases_deg):
    """Energy gains (MeV) at each phase: the particle followed in time by its position s and
    momentum p c, in fourth-order steps of 1/2000 of a period, through E = A m(s) cos(w t + phi),
    every phase at once; nan where it turns back."""
    rest, charge = particle
    omega = 2 * math.pi * frequency_mhz * 1e6
    phases = np.radians(np.asarray(phases_deg, np.float64))
    s = np.zeros_like(phases)
    p = np.full_like(phases, math.sqrt(kinetic * (kinetic + 2 * rest)))
    t = 0.0
    dt = 1 / (frequency_mhz * 1e6) / 2000

    def rates(s, p, t):
        field = charge * amplitude * 0.01 * m(np.clip(s, 0, length)) * np.cos(omega * t + phases)
        return LIGHT * p / np.sqrt(p * p + rest * rest), field * LIGHT

    done = np.full(phases.shape, np.nan)
    while np.isnan(done).any() and t < 1e-6:
        v1, f1 = rates(s, p, t)
        v2, f2 = rates(s + dt / 2 * v1, p + dt / 2 * f1, t + dt / 2)
        v3, f3 = rates(s + dt / 2 * v2, p + dt / 2 * f2, t + dt / 2)
        v4, f4 = rates(s + dt * v3, p + dt * f3, t + dt)
        s_next = s + dt / 6 * (v1 + 2 * v2 + 2 * v3 + v4)
        p_next = p + dt / 6 * (f1 + 2 * f2 + 2 * f3 + f4)
        # Through the end within this step: p there by linear interpolation in s.
        through = np.isnan(done) & (s_next >= length)
        fraction = (length - s[through]) / (s_next[through] - s[through])
        p_end = p[through] + fraction * (p_next[through] - p[through])
        done[through] = np.sqrt(p_end**2 + rest**2) - rest - kinetic
        turned = np.isnan(done) & ((p_next <= 0) | (s_next < 0))
        done[turned] = -np.inf
        s, p, t = s_next, p_next, t + dt
    return np.where(np.isinf(done), np.nan, done)


def reference_crest(m, length, frequency_mhz, particle, kinetic, amplitude):
    """The crest phase (degrees) and gain: the largest gain every degree, then a parabola."""
    phases = np.arange(-180.0, 180.0, 1.0)
    gains = reference_gains(m, length, frequency_mhz, particle, kinetic, amplitude, phases)
    best = int(np.nanargmax(gains))
    around = phases[best] + np.array([-1.0, 0.0, 1.0])
    below, at, above = reference_gains(m, length, frequency_mhz, particle, kinetic, amplitude, around)
    shift = (below - above) / (2 * (above - 2 * at + below))
    crest = phases[best] + shift
    gain = reference_gains(m, length, frequency_mhz, particle, kinetic, amplitude, [crest])[0]
    return (crest + 180) % 360 - 180, gain


def report(bfm, *options):
    run = subprocess.run([str(CAVMAP_CHECK), str(bfm), "--json", *map(str, options)],
                         capture_output=True, text=True)
    assert run.returncode in (0, 3), run.stderr
    return json.loads(run.stdout)


@pytest.fixture(scope="module")
def half_cell(tmp_path_factory):
    """The generator's half cell (the mode from z = 0 to the middle), converted as side -1."""
    folder = tmp_path_factory.mktemp("half")
    subprocess.run([str(FIELDGEN), "--half", "--output", str(folder / "half.txt")], check=True)
    subprocess.run([str(CAVMAP), "half.txt", "--side", "-1"], cwd=folder, check=True,
                   capture_output=True)
    return folder / "half.txt.bfm"


def sample_axis(s):
    return np.cos(KZ * s)


def half_axis(s):
    return np.cos(KZ * s)


def cell_axis(s):  # the side 1 map (the mirror image), then the side -1 map
    return np.cos(KZ * (s - LENGTH / 2))


def phase_apart(a, b):
    return abs((a - b + 180) % 360 - 180)


CASES = {
    # name: (map, options, axis field, length, MHz, particle, kinetic, which stretch)
    "0.2 MeV electrons through the sample": (
        "sample", ["--frequency", SAMPLE_MHZ, "--particle", "e", "--energy", 0.2], sample_axis,
        LENGTH, SAMPLE_MHZ, ELECTRON, 0.2, "half"),
    "2.5 MeV protons through the half cell": (
        "half", ["--frequency", 402.5, "--particle", "p", "--energy", 2.5], half_axis,
        LENGTH / 2, 402.5, PROTON, 2.5, "half"),
    "2.5 MeV protons through the cell": (
        "half", ["--frequency", 402.5, "--particle", "p", "--energy", 2.5], cell_axis,
        LENGTH, 402.5, PROTON, 2.5, "cell"),
    "0.5 MeV electrons through the cell": (
        "half", ["--frequency", 2856, "--particle", "e", "--energy", 0.5], cell_axis,
        LENGTH, 2856, ELECTRON, 0.5, "cell"),
    "2.5 MeV H- ions through the cell": (
        "half", ["--frequency", 402.5, "--particle", "H-", "--energy", 2.5], cell_axis,
        LENGTH, 402.5, H_MINUS, 2.5, "cell"),
    "0.2 MeV positrons through the sample": (
        "sample", ["--frequency", SAMPLE_MHZ, "--particle", "e+", "--energy", 0.2], sample_axis,
        LENGTH, SAMPLE_MHZ, POSITRON, 0.2, "half"),
    "10 MeV alpha particles (MASS:CHARGE) through the half cell": (
        "half", ["--frequency", 402.5, "--particle", "3727.379:+2", "--energy", 10], half_axis,
        LENGTH / 2, 402.5, ALPHA, 10.0, "half"),
}


@pytest.mark.parametrize("name", CASES)
def test_the_crest_is_the_independent_integrations(name, sample_map, half_cell):
    which, options, axis, length, mhz, particle, kinetic, stretch = CASES[name]
    bfm = sample_map().bfm if which == "sample" else half_cell
    driving = report(bfm, *options)["driving"]
    figures = driving[stretch]
    crest, gain = reference_crest(axis, length, mhz, particle, kinetic, E0)
    # The map reads the field linearly between planes 6.4 / 98 cm apart: a few 1e-4 of V0.
    assert figures["gain_mev"] == pytest.approx(gain, abs=1e-3 * figures["v0_mv"])
    assert phase_apart(figures["crest_phase_deg"], crest) < 0.1
    assert figures["t"] == pytest.approx(figures["gain_mev"] / (abs(particle[1]) * figures["v0_mv"]))
    # At the amplitude for 1 MeV and its crest phase, the integration here gains 1 MeV.
    at_amplitude = reference_gains(axis, length, mhz, particle, kinetic,
                                   figures["amplitude_mv_per_m"],
                                   [figures["amplitude_crest_phase_deg"]])[0]
    v0_there = figures["v0_mv"] * figures["amplitude_mv_per_m"] / E0
    assert at_amplitude == pytest.approx(1.0, abs=1e-3 * v0_there)


def test_speed_of_light_through_the_sample_is_the_closed_form(sample_map):
    driving = report(sample_map().bfm, "--frequency", SAMPLE_MHZ)["driving"]
    k = 2 * math.pi * SAMPLE_MHZ * 1e6 / LIGHT
    # The integral of cos(kz s) e^{i k s} over the cavity, at E0 (MV).
    voltage = E0 * 0.01 * 1j * k * (1 + np.exp(1j * k * LENGTH)) / (k**2 - KZ**2)
    half = driving["half"]
    assert driving["particle"] is None and driving["frequency_from"] == "given"
    assert half["gain_mev"] == pytest.approx(abs(voltage), rel=2e-4)
    assert phase_apart(half["crest_phase_deg"], -math.degrees(np.angle(voltage))) < 0.01
    assert half["amplitude_mv_per_m"] == pytest.approx(E0 / abs(voltage), rel=2e-4)
    assert half["amplitude_crest_phase_deg"] == half["crest_phase_deg"]
    # The map's planes read linearly: 1.2e-4 below the closed form's average |Ez|.
    assert half["e0_mv_per_m"] == pytest.approx(2 * E0 / math.pi, rel=3e-4)


def test_at_v_c_the_charge_turns_the_crest_half_a_turn(sample_map):
    """The closed form of the sample at v = c for a charge q: the gain q A Re(e^{i phi} V), its
    crest at -arg V for q > 0 and half a turn away for q < 0, |q| times the gain, T the same;
    a particle named without an energy is that particle at v = c, and with one the v = c
    figures beside it are for its charge."""
    k = 2 * math.pi * SAMPLE_MHZ * 1e6 / LIGHT
    voltage = E0 * 0.01 * 1j * k * (1 + np.exp(1j * k * LENGTH)) / (k**2 - KZ**2)
    positive_crest = -math.degrees(np.angle(voltage))
    bfm = sample_map().bfm
    for option, charge in [("e", -1), ("e+", 1), ("H-", -1), ("p", 1), ("3727.379:+2", 2),
                           ("1:-3", -3)]:
        alone = report(bfm, "--frequency", SAMPLE_MHZ, "--particle", option)
        driving = alone["driving"]
        assert driving["particle"]["charge"] == charge and driving["particle"]["kinetic_mev"] is None
        assert driving["particle"]["name"].endswith(" at v = c")
        assert "speed_of_light" not in driving
        crest = positive_crest + (180 if charge < 0 else 0)
        half = driving["half"]
        assert phase_apart(half["crest_phase_deg"], crest) < 0.01, option
        assert half["gain_mev"] == pytest.approx(abs(charge) * abs(voltage), rel=2e-4)
        assert half["amplitude_mv_per_m"] == pytest.approx(E0 / (abs(charge) * abs(voltage)),
                                                           rel=2e-4)
        assert half["t"] == pytest.approx(abs(voltage) / (E0 * 0.01 * 2 * LENGTH / math.pi),
                                          rel=3e-4)
        tracking = alone["energy_gain"]["tracking"]
        assert tracking["speed_of_light"]["charge"] == charge
        assert phase_apart(tracking["speed_of_light"]["map"]["crest_phase_deg"], crest) < 0.01
        assert tracking["particle_tracked"] is None
        with_energy = report(bfm, "--frequency", SAMPLE_MHZ, "--particle", option, "--energy", 1)
        light = with_energy["driving"]["speed_of_light"]
        assert light["charge"] == charge
        assert phase_apart(light["half"]["crest_phase_deg"], crest) < 0.01, option
        assert with_energy["energy_gain"]["tracking"]["speed_of_light"]["charge"] == charge
    plain = report(bfm, "--frequency", SAMPLE_MHZ)
    assert phase_apart(plain["driving"]["half"]["crest_phase_deg"], positive_crest) < 0.01
    assert plain["energy_gain"]["tracking"]["speed_of_light"]["charge"] == 1


def test_t_beta_is_the_constant_velocity_integral(half_cell):
    """T(beta) = |the integral of Ez e^{i w s/(beta c)} ds| / V0 at the entry's speed, of the half
    and of the cell, against the integral here of the mode's closed form (the map reads it
    linearly between its planes: a few 1e-4 apart); 1 at v = c is the v = c T; none from
    rest."""
    driving = report(half_cell, "--frequency", 402.5, "--particle", "p", "--energy", 2.5)["driving"]
    gamma = 1 + 2.5 / PROTON[0]
    beta = math.sqrt(1 - 1 / gamma**2)
    k = 2 * math.pi * 402.5e6 / (beta * LIGHT)
    for stretch, axis, length in [("half", half_axis, LENGTH / 2), ("cell", cell_axis, LENGTH)]:
        s = np.linspace(0, length, 400001)
        field = axis(s)
        t_beta = abs(np.trapz(field * np.exp(1j * k * s), s)) / np.trapz(abs(field), s)
        assert driving[stretch]["beta"] == pytest.approx(beta, rel=1e-12)
        assert driving[stretch]["t_beta"] == pytest.approx(t_beta, abs=5e-4), stretch
        # T is the tracked gain's: not the same figure.
        assert driving[stretch]["t"] != pytest.approx(driving[stretch]["t_beta"], abs=1e-3)
        light = driving["speed_of_light"][stretch]
        assert light["beta"] == 1 and light["t_beta"] == pytest.approx(light["t"], rel=1e-12)
    from_rest = report(half_cell, "--frequency", 402.5, "--particle", "e", "--energy", 0)
    assert from_rest["driving"]["half"]["t_beta"] is None
    assert from_rest["driving"]["half"]["beta"] == 0


def test_the_shape_of_the_sample_and_of_the_half_cell(sample_map, half_cell):
    whole = report(sample_map().bfm)
    shape = whole["table_shape"]
    assert shape["z_min"] == "mid-plane"
    assert shape["whole_cell_kind"] == "antisymmetric"
    assert shape["whole_cell_mid_cm"] == pytest.approx(LENGTH / 2)
    assert shape["axis_in_metal_cm"] is None and shape["peak_cm"] == 0
    assert whole["driving"]["cell"] is None and "whole cell" in whole["driving"]["cell_reason"]
    # Without a frequency the table's own, by Ampere's law, is taken and said to be.
    assert whole["driving"]["frequency_from"] == "estimated"
    assert whole["driving"]["frequency_mhz"] == pytest.approx(SAMPLE_MHZ, rel=1e-3)

    half = report(half_cell, "--frequency", 402.5)
    shape = half["table_shape"]
    assert shape["z_min"] == "mid-plane" and shape["whole_cell_kind"] is None
    assert shape["half_cell"] is True
    cell, one = half["driving"]["cell"], half["driving"]["half"]
    assert half["driving"]["cell_reason"] is None
    assert cell["length_cm"] == pytest.approx(2 * one["length_cm"])
    assert cell["v0_mv"] == pytest.approx(2 * one["v0_mv"])
    assert cell["e0_mv_per_m"] == pytest.approx(one["e0_mv_per_m"])


def test_a_map_checked_as_the_other_side_is_found_by_its_crest_phase(half_cell, tmp_path):
    shutil.copy(half_cell.parent / "half.txt", tmp_path)
    subprocess.run([str(CAVMAP), "half.txt", "--side", "1"], cwd=tmp_path, check=True,
                   capture_output=True)
    checked = report(tmp_path / "half.txt.bfm", "--side", "-1", "--frequency", SAMPLE_MHZ)
    light = checked["energy_gain"]["tracking"]["speed_of_light"]
    assert abs(light["crest_phase_difference_deg"]) > 10
    assert "energy_gain.crest_phase" in checked["finding_codes"]["energy_gain"]
    right = report(tmp_path / "half.txt.bfm", "--frequency", SAMPLE_MHZ)
    assert right["finding_codes"]["energy_gain"] == []
    # The side 1 map begins where the table ends: its s runs the other way.
    assert right["table_shape"]["peak_s_cm"] == pytest.approx(LENGTH / 2, abs=1e-5)


def test_the_beam_radius_is_the_bore_or_the_one_given(half_cell):
    figures = report(half_cell)["tracker_view"]
    assert figures["beam_radius_cm"] == pytest.approx(0.95 * 6.0)  # no bore: XAPER
    assert 0 < figures["beam_nodes"] <= figures["nodes"]
    narrow = report(half_cell, "--beam-radius", 1)["tracker_view"]
    assert narrow["beam_radius_cm"] == 1 and narrow["beam_nodes"] < figures["beam_nodes"]


@pytest.mark.parametrize("options, words", [
    (["--energy", "2.5"], "--energy needs --particle"),
    (["--particle", "939.294:0"], "argument --particle: invalid choice"),
    (["--particle", "939.294:-1.5", "--energy", "1"], "argument --particle: invalid choice"),
    (["--particle", "muon", "--energy", "1"], "argument --particle: invalid choice"),
    (["--particle", "p", "--energy", "-1"], "argument --energy: invalid value"),
    (["--gain", "-1"], "argument --gain: invalid value"),
    (["--beam-radius", "x"], "argument --beam-radius: invalid value"),
])
def test_particle_options_go_together(half_cell, options, words):
    run = subprocess.run([str(CAVMAP_CHECK), str(half_cell), *options], capture_output=True,
                         text=True)
    assert run.returncode == 64 and words in run.stderr


def test_the_report_names_the_convention_and_the_half(half_cell):
    run = subprocess.run([str(CAVMAP_CHECK), str(half_cell), "--particle", "p", "--energy", "2.5",
                          "--frequency", "402.5", "--gain", "0.5"], capture_output=True, text=True)
    text = run.stdout
    assert "E(s, t) = A m(s) cos(w t + phi)" in text
    assert "2.5 MeV protons" in text and "for 0.5 MeV: amplitude" in text
    assert "so the table is one half of a cell, as the conversion assumes" in text
    assert "curl B" not in text and "|B" not in text
    assert "cell (the side 1 map, then the side -1 map" in text
