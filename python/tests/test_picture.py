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
