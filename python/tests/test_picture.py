"""The picture in the tracker's coordinates: s from the map's first plane, H called H."""

import os

import numpy as np
import pytest

from model.field_table import read_table
from cavmap_plot.mapfile import read_map
from cavmap_plot.mesh import MapAxes, mesh_coordinates, nearest_axis, xaper_from_r_max
from cavmap_plot.picture import draw_map


def drawn(made, side):
    table = read_table(made.table)
    x, y, z = mesh_coordinates(xaper_from_r_max(table.r_max), table.z_max - table.z_min, side,
                               z_min=table.z_min)
    fig = draw_map(read_map(made.bfm), MapAxes(x, y, z, nearest_axis(x, y), "cm"), table)
    return fig, table


@pytest.mark.parametrize("side", [-1, 1])
def test_the_axis_runs_in_s_from_the_first_plane_with_the_tables_z_beside(sample_map, side):
    fig, table = drawn(sample_map(side), side)
    on_axis = fig.axes[0]
    map_line, nodes = on_axis.lines[0], on_axis.lines[1]
    s = np.asarray(map_line.get_xdata(), np.float64)
    length = table.z_max - table.z_min
    assert s[0] == 0 and np.all(np.diff(s) > 0) and s[-1] == pytest.approx(length, abs=1e-5)
    assert on_axis.get_xlabel().startswith("s (cm)")
    # The sample's Ez is +EMAX at its z min and -EMAX at its z max: the tracker meets z min
    # first for side -1, z max first for side 1.
    first_ez = float(map_line.get_ydata()[0])
    assert first_ez == pytest.approx(1.0 if side == -1 else -1.0, abs=1e-6)
    # The table's nodes lie at their own s; the scale above gives their table z.
    node_s = np.asarray(nodes.get_xdata())
    expected = table.axis_z - table.z_min if side == -1 else table.z_max - table.axis_z
    assert np.allclose(node_s, expected, atol=1e-5)
    scale = [child for child in on_axis.child_axes][0]
    assert "the table's z" in scale.get_xlabel()


def test_the_magnetic_components_are_called_h(sample_map):
    fig, _ = drawn(sample_map(-1), -1)
    texts = [ax.get_title() for ax in fig.axes] + [ax.get_ylabel() for ax in fig.axes]
    texts += [text.get_text() for ax in fig.axes if ax.get_legend()
              for text in ax.get_legend().get_texts()]
    assert "Transverse H" in " ".join(texts)
    assert any("(A/m)/(MV/m)" in text for text in texts)
    assert not any(word in text.split() for text in texts for word in ("B", "BX", "BY", "|B|"))


def test_a_name_that_is_not_utf8_reads_as_its_hex_in_the_title(sample_map):
    made = sample_map(-1)
    x, y, z = mesh_coordinates(xaper_from_r_max(6.0), 6.4, -1)
    name = os.fsdecode(b"caf\xe9.txt")  # as Python gets the name from the system
    fig = draw_map(read_map(made.bfm), MapAxes(x, y, z, nearest_axis(x, y), "cm"),
                   title=[name + ".bfm", "side -1 (downstream half)"])
    assert fig._suptitle.get_text() == "caf\\xE9.txt.bfm   ·   side -1 (downstream half)"


def checked_json(made):
    """The check's own JSON of a map, run apart from the picture."""
    import json
    import subprocess

    from cavmap_plot.cli import check_program

    run = subprocess.run([check_program(), str(made.bfm), "--json"], capture_output=True,
                         text=True)
    assert run.returncode in (0, 3), run.stderr
    return json.loads(run.stdout)


def panel(fig, title):
    """The one panel whose title starts with these words."""
    found = [ax for ax in fig.axes if ax.get_title().startswith(title)]
    assert len(found) == 1, [ax.get_title() for ax in fig.axes]
    return found[0]


def line_labelled(ax, label):
    found = [line for line in ax.lines if line.get_label() == label]
    assert len(found) == 1, [line.get_label() for line in ax.lines]
    return found[0]


def as_floats(values):
    return np.array([np.nan if value is None else value for value in values], np.float64)


@pytest.mark.parametrize("side", [-1, 1])
def test_the_rf_focusing_and_the_gain_are_drawn_over_a_whole_turn(sample_map, side):
    from cavmap_plot.cli import read_table_nodes

    made = sample_map(side)
    table = read_table_nodes(made.bfm, made.table, side, 0.0)
    x, y, z = mesh_coordinates(xaper_from_r_max(table.r_max), table.z_max - table.z_min, side,
                               z_min=table.z_min)
    fig = draw_map(read_map(made.bfm), MapAxes(x, y, z, nearest_axis(x, y), "cm"), table)
    assert len(fig.axes) >= 6
    transverse = checked_json(made)["transverse"]
    scan = transverse["scan"]
    assert len(scan["delta_deg"]) == 73 and scan["step_deg"] == 5
    kick = panel(fig, "RF focusing")
    gain = panel(fig, "Energy gain")
    delta = np.arange(-180, 181, 5)
    # Map and table on the same axes, the closed form beside them, all as the check gives them.
    for label, key in (("map", "kick_mev_per_cm"), ("table", "kick_table_mev_per_cm"),
                       ("paraxial closed form", "kick_paraxial_mev_per_cm")):
        line = line_labelled(kick, label)
        assert np.array_equal(line.get_xdata(), delta)
        assert np.array_equal(line.get_ydata(), as_floats(scan[key]), equal_nan=True), label
    three = line_labelled(kick, "δ = −90°, 0°, +90°")
    assert list(three.get_xdata()) == [-90, 0, 90]
    assert np.array_equal(three.get_ydata(), as_floats(transverse["kick_mev_per_cm"]))
    gained = line_labelled(gain, "energy gain")
    assert np.array_equal(gained.get_xdata(), delta)
    assert np.array_equal(gained.get_ydata(), as_floats(scan["gain_mev"]), equal_nan=True)
    # The gain is largest at the crest, where both panels mark it.
    assert np.nanargmax(gained.get_ydata()) == 36
    for ax in (kick, gain):
        crest = line_labelled(ax, "crest (δ = 0)")
        assert list(crest.get_xdata()) == [0, 0]
        assert ax.get_xlim() == (-180, 180)
        assert "(deg)" in ax.get_xlabel()
    assert "MeV per cm of offset" in kick.get_ylabel() and "(MeV)" in gain.get_ylabel()


def test_without_the_checks_focusing_the_picture_keeps_its_four_panels(sample_map):
    fig, _ = drawn(sample_map(-1), -1)  # a table read without the check: no focusing
    titles = [ax.get_title() for ax in fig.axes]
    assert not any(title.startswith(("RF focusing", "Energy gain")) for title in titles)
