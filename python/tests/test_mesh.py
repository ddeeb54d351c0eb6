"""The mesh coordinates place the map's field where the table has it."""

import re

import numpy as np
import pytest

from cavmap_plot import mesh_coordinates, nearest_axis, read_map, xaper_from_r_max
from cavmap_plot.cli import read_table_nodes

EZ = 2


def reported(console, item):
    """The real that follows an item of the program's mapped-region report."""
    return np.float32(re.search(re.escape(item) + r"\s*(\S+)", console)[1])


@pytest.mark.parametrize("side, offset", [(-1, 0.0), (1, 0.0), (-1, 0.3)])
def test_on_axis_field_equals_the_tables_nodes(sample_map, side, offset):
    made = sample_map(side, offset)
    # The table as the picture takes it: cavmap-check's reading, with the program's reader.
    table = read_table_nodes(made.bfm, made.table, side, offset)
    field = read_map(made.bfm)
    x, y, z = mesh_coordinates(xaper_from_r_max(table.r_max), table.z_max - table.z_min, side,
                               offset, z_min=table.z_min)
    row, column = nearest_axis(x, y)
    on_axis = field[:, row, column, EZ]
    # Compare where a plane lies on a node of the table (z = 0, 3.2 and 6.4 cm here).
    plane_of_node = np.abs(z[:, None] - table.axis_z[None, :]).argmin(axis=0)
    on_node = np.abs(z[plane_of_node] - table.axis_z) < 1e-5
    assert np.count_nonzero(on_node) >= 3
    assert np.allclose(on_axis[plane_of_node[on_node]], table.axis_ez[on_node], rtol=0, atol=1e-6)
    # The mesh is the one the program reported laying out.
    assert xaper_from_r_max(table.r_max) == reported(made.console, "XAPER = ")
    assert y[0] == reported(made.console, "Ymin= ") and x[0] == reported(made.console, "Xmin= ")
