"""Section 6 of the check: the map as the tracker sees it.

A tracker reads the map between its points linearly, in x, y and z. Here the map read that
way is compared with the table at the table's own nodes: how much of the table's field the
39 x 39 x 99 points carry. Where the table's field bends within one of the map's cells (a
sharp peak, a step, the field at a metal edge) the map cannot follow it, however faithfully
it interpolates the table at its own points.
"""

import math

import numpy as np

from .conversion_rules import last_lines
from .maxwell import MV

IMPEDANCE_OF_FREE_SPACE = 376.730313668  # ohm, mu0 c: Z0 H is the E of equal force at v = c
AZIMUTHS = 8  # the nodes are looked at every 45 degrees around the axis
COMPONENTS = ("Er", "Ez", "H")


def _cells(axis, values):
    """Cell and fraction of each value on an increasing axis, held within its ends."""
    values = np.clip(values, axis[0], axis[-1])
    cell = np.clip(np.searchsorted(axis, values, side="right") - 1, 0, axis.size - 2)
    return cell, (values - axis[cell]) / (axis[cell + 1] - axis[cell])


def read_between_points(field, x_axis, y_axis, z_axis, x, y, z):
    """The map read linearly between its points, as a tracker reads it.

    Parameters
    ----------
    field : numpy.ndarray
        float64, shape (99, 39, 39, 6): the map with its planes by increasing z.
    x_axis, y_axis, z_axis : numpy.ndarray
        float64, increasing: columns, rows and planes (cm).
    x, y, z : numpy.ndarray
        float64, one shape: the places (cm), within the mesh.

    Returns
    -------
    numpy.ndarray
        float64, shape ``x.shape + (6,)``.
    """
    column, fx = _cells(x_axis, x)
    row, fy = _cells(y_axis, y)
    plane, fz = _cells(z_axis, z)
    total = np.zeros(x.shape + (field.shape[-1],))
    for dz, wz in ((0, 1 - fz), (1, fz)):
        for dy, wy in ((0, 1 - fy), (1, fy)):
            for dx, wx in ((0, 1 - fx), (1, fx)):
                total += (wz * wy * wx)[..., None] * field[plane + dz, row + dy, column + dx]
    return total


def tracker_view(field, grid, mesh):
    """The map between its points against the table at its nodes inside the mapped region.

    The nodes compared: those of the radial grid lines up to the last one within XAPER,
    every longitudinal one, each looked at from eight azimuths (every 45 degrees) where the
    map's rows reach it. Nodes without any field (in metal) are left out and counted.
    Differences are relative to |EMAX|: Er and Ez as they are, H as Z0 H, the electric field
    that exerts the same force on a particle at v = c.

    Parameters
    ----------
    field : numpy.ndarray
        float32, shape (99, 39, 39, 6): the map.
    grid : TableGrid
    mesh : MapMesh

    Returns
    -------
    dict
        ``rms`` and ``largest`` (with its ``component``, ``r_cm``, ``z_cm``,
        ``azimuth_deg``, the ``map`` and ``table`` values over EMAX, and ``last_plane``, true
        on the plane where the map holds node values along r); ``axis``, the largest Ez
        difference on the axis and where, or None without an axis line in the map; the
        ``nodes`` compared, those left out ``without_field`` and, with an offset,
        ``outside`` the map's rows (node and azimuth).
    """
    order = np.argsort(mesh.z, kind="stable")
    by_z = field[order].astype(np.float64)
    z_axis = mesh.z[order].astype(np.float64)
    x_axis, y_axis = mesh.x.astype(np.float64), mesh.y.astype(np.float64)
    lmax, _ = last_lines(grid)
    lines = max(min(lmax - grid.LMIN + 1, grid.EZ.shape[0]), 1)
    node_r = grid.node_r()[:lines]
    tolerance = 0.1 * abs(float(grid.DZ))
    in_z = (grid.node_z() >= z_axis[0] - tolerance) & (grid.node_z() <= z_axis[-1] + tolerance)
    node_z = np.clip(grid.node_z()[in_z], z_axis[0], z_axis[-1])
    r, z = np.meshgrid(node_r, node_z, indexing="ij")
    emax = float(grid.EMAX)
    table = np.stack([plane[:lines][:, in_z].astype(np.float64) / emax
                      for plane in (grid.ER, grid.EZ, grid.HPHI)], axis=-1)
    with_field = grid.carries_field()[:lines][:, in_z]
    force_scale = np.array([1.0, 1.0, IMPEDANCE_OF_FREE_SPACE / MV])  # H as Z0 H, in MV/m
    turn = -1.0 if mesh.side == 1 else 1.0
    last_plane = z >= z_axis[-1] - tolerance
    # The last radial line may lie a little beyond XAPER (a tenth of a spacing, as the
    # conversion counts it); the map holds that line's values out to its edge, so the rows
    # reach its nodes as far as they overhang, and a rounding more.
    overhang = max(float(node_r[-1]) - float(mesh.xaper), 0.0) + 1e-6 * float(mesh.xaper)
    reach = (y_axis[0] - overhang, y_axis[-1] + overhang)

    # The beam region: the bore (the smallest r > 0 of a node without field at a z where
    # the axis is not metal: on-axis nodes without field in runs of two or more), at most
    # XAPER.
    every_line = grid.node_r()
    without = ~grid.carries_field()
    axis_metal = np.zeros(without.shape[1], dtype=bool)
    start = None
    for k, bare in enumerate(list(without[0]) + [False]):
        if bare and start is None:
            start = k
        elif not bare and start is not None:
            if k - start >= 2:
                axis_metal[start:k] = True
            start = None
    metal_lines = [l for l in range(len(every_line))
                   if every_line[l] > 0 and (without[l] & ~axis_metal).any()]
    beam_radius = min(float(every_line[metal_lines[0]]), float(mesh.xaper)) if metal_lines \
        else float(mesh.xaper)
    # Below a bore of metal, whose radial line meets the metal; up to XAPER without one.
    below = bool(metal_lines) and float(every_line[metal_lines[0]]) <= float(mesh.xaper)
    rounding = 1e-6 * abs(float(grid.DR))
    in_beam = r < beam_radius - rounding if below else r <= beam_radius + rounding
    beam_squares, beam_count = 0.0, 0
    squares, count, outside = 0.0, 0, 0
    largest, axis = None, None
    for step in range(AZIMUTHS):
        azimuth = 2 * math.pi * step / AZIMUTHS
        cosine, sine = math.cos(azimuth), math.sin(azimuth)
        x, y = r * cosine, r * sine
        reached = (y >= reach[0]) & (y <= reach[1])
        used = with_field & reached
        outside += int(np.count_nonzero(with_field & ~reached))
        values = read_between_points(by_z, x_axis, y_axis, z_axis, x, y, z)
        seen = np.stack([turn * (values[..., 0] * cosine + values[..., 1] * sine),
                         values[..., 2], -values[..., 3] * sine + values[..., 4] * cosine],
                        axis=-1)
        difference = np.where(used[..., None], (seen - table) * force_scale, 0.0)
        squares += float(np.sum(difference**2))
        count += 3 * int(np.count_nonzero(used))
        beam_squares += float(np.sum(np.where(in_beam[..., None], difference, 0.0) ** 2))
        beam_count += 3 * int(np.count_nonzero(used & in_beam))
        at = np.unravel_index(int(np.argmax(np.abs(difference))), difference.shape)
        if used[at[:2]] and (largest is None or abs(difference[at]) > largest["largest"]):
            line, node, component = at
            largest = {"largest": float(abs(difference[at])), "component": COMPONENTS[component],
                       "r_cm": float(r[line, node]), "z_cm": float(z[line, node]),
                       "azimuth_deg": 360.0 * step / AZIMUTHS,
                       "map": float(seen[at] * force_scale[component]),
                       "table": float(table[at] * force_scale[component]),
                       "last_plane": bool(last_plane[line, node])}
        if step == 0 and node_r[0] == 0 and used[0].any():
            on_axis = np.where(used[0], difference[0, :, 1], 0.0)
            node = int(np.argmax(np.abs(on_axis)))
            axis = {"largest": float(abs(on_axis[node])), "z_cm": float(z[0, node]),
                    "map": float(seen[0, node, 1]), "table": float(table[0, node, 1])}
    nodes = int(np.count_nonzero(with_field))
    return {"nodes": nodes, "without_field": int(with_field.size - nodes), "outside": outside,
            "azimuths": AZIMUTHS, "rms": math.sqrt(squares / count) if count else 0.0,
            "largest": largest, "axis": axis, "beam_radius_cm": beam_radius,
            "beam_nodes": int(np.count_nonzero(with_field & in_beam)),
            "rms_beam": math.sqrt(beam_squares / beam_count) if beam_count else 0.0}
