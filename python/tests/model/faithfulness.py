"""Sections 1 and 2 of the check: the map against the table, linear against cubic interpolation."""

import math

import numpy as np

from .conversion_rules import expected_map, map_mesh, point_place
from cavmap_plot.mapfile import COMPONENTS


def _worst(values, mask):
    """Index of the largest |value| within mask (values of shape (99, 39, 39, n))."""
    masked = np.where(mask[..., np.newaxis], np.abs(values), -1.0)
    flat = int(np.argmax(masked))
    return np.unravel_index(flat, masked.shape), float(masked.flat[flat])


def faithfulness(field, expected, mesh):
    """Largest difference between the map and the conversion's interpolation of the table.

    Parameters
    ----------
    field : numpy.ndarray
        float32, shape (99, 39, 39, 6): the map.
    expected : numpy.ndarray
        float64, same shape: from ``expected_map``.
    mesh : MapMesh

    Returns
    -------
    dict
        ``e``: largest |difference| of EX, EY, EZ (map units, E / EMAX) and where; ``b``:
        largest |difference| of BX, BY, BZ relative to the largest |B| of the table's map, and
        where; ``points``: how many points lie within XAPER of the axis.
    """
    within = np.broadcast_to(mesh.within, field.shape[:3])
    difference = field.astype(np.float64) - expected
    difference[~np.isfinite(difference)] = np.inf
    b_scale = float(np.max(np.abs(expected[..., 3:5])[within]))
    figures = {"points": int(np.count_nonzero(within))}
    for name, part, scale in (("e", slice(0, 3), 1.0), ("b", slice(3, 6), b_scale or 1.0)):
        (plane, row, column, component), largest = _worst(difference[..., part], within)
        component += part.start
        figures[name] = {"largest": largest / scale, "component": COMPONENTS[component],
                         "map": float(field[plane, row, column, component]),
                         "table": float(expected[plane, row, column, component]),
                         **point_place(mesh, plane, row, column)}
    figures["b"]["largest_b"] = b_scale
    return figures


def faithful(figures, limit):
    """True when the largest E and B differences of ``faithfulness`` are within ``limit``."""
    return figures["e"]["largest"] <= limit and figures["b"]["largest"] <= limit


def matching_setting(field, grid, mesh, limit):
    """The side and offset the map does match, when the ones checked do not.

    Tried: the other side with the offset checked, then, with an offset checked, each side
    with no offset. A wrong side or a forgotten offset is the common slip; any other
    mismatch (another table, a map changed by hand) matches none of them.

    Returns
    -------
    dict or None
        ``side`` and ``offset_cm`` of the first that the map matches within ``limit``.
    """
    tried = [(-mesh.side, mesh.offset)]
    if mesh.offset != 0:
        tried += [(mesh.side, 0.0), (-mesh.side, 0.0)]
    for side, offset in tried:
        other = map_mesh(grid, side, offset)
        if faithful(faithfulness(field, expected_map(grid, other), other), limit):
            return {"side": side, "offset_cm": offset}
    return None


def _bilinear(grid, r, z):
    """Plain bilinear interpolation of the table's three planes, every cell interpolated.

    Unlike the conversion, the last grid lines are interpolated towards too: this measures
    the table's spacing, not the conversion's rule at its upper edges.
    """
    r_place = (r - np.float64(grid.RMIN)) / np.float64(grid.DR)
    z_place = (z - np.float64(grid.ZMIN)) / np.float64(grid.DZ)
    l = np.clip(np.floor(r_place).astype(np.int64), 0, max(grid.EZ.shape[0] - 2, 0))
    k = np.clip(np.floor(z_place).astype(np.int64), 0, max(grid.EZ.shape[1] - 2, 0))
    t, u = r_place - l, z_place - k
    l1 = np.minimum(l + 1, grid.EZ.shape[0] - 1)
    k1 = np.minimum(k + 1, grid.EZ.shape[1] - 1)
    fields = tuple((1 - t) * (1 - u) * p[l, k] + t * (1 - u) * p[l1, k] + (1 - t) * u * p[l, k1]
                   + t * u * p[l1, k1] for p in (grid.ER, grid.EZ, grid.HPHI))
    return fields, (l, k, l1, k1)


def _near_field_free(grid, corners):
    """Points whose cell has a corner next to a node without field (metal, or outside).

    The field has a kink at a metal wall, where a cubic spline rings: comparing there says
    nothing about the table's spacing.
    """
    free = (grid.ER == 0) & (grid.EZ == 0) & (grid.HPHI == 0)
    near = free.copy()
    near[1:] |= free[:-1]
    near[:-1] |= free[1:]
    grown = near.copy()
    grown[:, 1:] |= near[:, :-1]
    grown[:, :-1] |= near[:, 1:]
    l, k, l1, k1 = corners
    return grown[l, k] | grown[l1, k] | grown[l, k1] | grown[l1, k1]


def resolution(grid, mesh):
    """How far the bilinear interpolation lies from a cubic spline through the same nodes.

    Compared at the map's points within XAPER, on the cylindrical components: E relative to
    |EMAX|, H relative to the largest |H| of the table. This is the error of interpolating the
    table linearly at all: large where the table's spacing is coarse for its field. Points in
    a cell next to a node without any field (a metal wall) are left out and counted.

    Returns
    -------
    dict
        ``largest`` and ``rms`` (dimensionless), the component and the (r, z) of the largest,
        ``points`` compared and ``near_metal`` left out.
    """
    from scipy.interpolate import RectBivariateSpline  # only this section needs scipy

    r_nodes, z_nodes = grid.node_r(), grid.node_z()
    within = mesh.within
    r = np.broadcast_to(mesh.r[within].astype(np.float64), (mesh.z.size, int(within.sum())))
    z = np.broadcast_to(mesh.z.astype(np.float64)[:, None], r.shape)
    bilinear, corners = _bilinear(grid, r, z)
    compared = ~_near_field_free(grid, corners)
    h_scale = float(np.max(np.abs(grid.HPHI))) or 1.0
    scales = (abs(float(grid.EMAX)), abs(float(grid.EMAX)), h_scale)
    order = min(3, r_nodes.size - 1), min(3, z_nodes.size - 1)
    worst, squares, count = None, 0.0, 0
    for name, plane, linear, scale in zip(("Er", "Ez", "H"), (grid.ER, grid.EZ, grid.HPHI),
                                          bilinear, scales):
        spline = RectBivariateSpline(r_nodes, z_nodes, plane.astype(np.float64),
                                     kx=order[0], ky=order[1], s=0)
        difference = np.where(compared, (linear - spline.ev(r, z)) / scale, 0.0)
        squares += float(np.sum(difference**2))
        count += int(np.count_nonzero(compared))
        at = np.unravel_index(int(np.argmax(np.abs(difference))), difference.shape)
        if worst is None or abs(difference[at]) > worst["largest"]:
            worst = {"largest": float(abs(difference[at])), "component": name,
                     "r_cm": float(r[at]), "z_cm": float(z[at])}
    worst["rms"] = math.sqrt(squares / count) if count else 0.0
    worst["points"] = int(np.count_nonzero(compared))
    worst["near_metal"] = int(compared.size - worst["points"])
    return worst
