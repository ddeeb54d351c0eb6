"""A summary of a map's values, to tell at a glance whether it is sound."""

import numpy as np

from .mapfile import COMPONENTS, MAP_COLUMNS, MAP_PLANES, MAP_RECORDS, MAP_ROWS


def summarise(field, axis):
    """Lines that summarise a map: records, component ranges, non-finite values, axis EZ.

    Parameters
    ----------
    field : numpy.ndarray
        float32, shape (99, 39, 39, 6), from ``read_map``.
    axis : tuple of int
        (row, column) of the mesh line nearest the axis, from ``nearest_axis``.

    Returns
    -------
    list of str
    """
    row, column = axis
    lines = [
        f"records: {MAP_RECORDS} ({MAP_PLANES} planes x {MAP_ROWS} rows x {MAP_COLUMNS} columns),"
        " every one framed by the length word 24",
        f"{'component':<10}{'minimum':>16}{'maximum':>16}{'non-finite':>12}",
    ]
    finite = np.isfinite(field)
    for index, name in enumerate(COMPONENTS):
        values = field[..., index][finite[..., index]]
        low, high = (values.min(), values.max()) if values.size else (np.nan, np.nan)
        bad = finite[..., index].size - values.size
        lines.append(f"{name:<10}{low:>16.7g}{high:>16.7g}{bad:>12}")
    lines.append(f"non-finite values: {field.size - int(np.count_nonzero(finite))}")
    on_axis = field[:, row, column, COMPONENTS.index("EZ")]
    on_axis = on_axis[np.isfinite(on_axis)]
    extent = f"{on_axis.min():.7g} to {on_axis.max():.7g}" if on_axis.size else "no finite value"
    lines.append(f"on-axis EZ (row {row}, column {column}): {extent}")
    return lines
