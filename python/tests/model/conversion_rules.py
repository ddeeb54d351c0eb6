"""The map cavmap should write for a table, recomputed in double precision by its own rules."""

from dataclasses import dataclass

import numpy as np

from cavmap_plot.mapfile import MAP_PLANES
from cavmap_plot.mesh import mesh_coordinates, nearest_axis, record_coordinates, xaper_from_r_max


@dataclass(frozen=True)
class MapMesh:
    """Where a map's points lie and which of them interpolate the table.

    Worked out once for a check, from the table and the side and offset (the record's,
    unless options override them), and handed to every section.

    Attributes
    ----------
    side : {-1, 1}
    offset : float
        The dipole offset (cm).
    x, y : numpy.ndarray
        float32, shape (39,): columns and rows (cm), y in the frame of the field.
    z : numpy.ndarray
        float32, shape (99,): the planes in file order (cm, the table's coordinates).
    r : numpy.ndarray
        float32, shape (39, 39): radius of each point, rows by columns, as the conversion
        forms it.
    xaper : numpy.float32
        Half-width of the map (cm).
    z_step : numpy.float32
        Spacing of the planes (cm).
    axis : tuple of int
        (row, column) of the mesh line nearest the axis.
    interpolated : numpy.ndarray
        bool, shape (99, 39, 39): the points that lie inside a cell of the table and are
        interpolated (see ``interpolated_points``).
    in_field : numpy.ndarray
        bool, shape (99, 39, 39): the points whose value comes from nodes that all carry
        field, off metal walls (see ``points_in_field``).
    """

    side: int
    offset: float
    x: np.ndarray
    y: np.ndarray
    z: np.ndarray
    r: np.ndarray
    xaper: np.float32
    z_step: np.float32
    axis: tuple
    interpolated: np.ndarray
    in_field: np.ndarray

    @property
    def within(self):
        """bool, shape (39, 39): the points within XAPER of the axis."""
        return self.r <= self.xaper


def map_mesh(grid, side, offset, record=None):
    """The map's mesh for a table, side and offset, as the conversion forms it.

    Parameters
    ----------
    grid : TableGrid
    side : {-1, 1}
    offset : float
        The dipole offset (cm).
    record : MapRecord, optional
        The map's record: the points then start from the mesh the conversion itself
        recorded (with this side and offset), not from the table's bounds.

    Returns
    -------
    MapMesh
    """
    xaper = xaper_from_r_max(grid.RMAX)
    z_length = grid.ZMAX - grid.ZMIN
    if record is not None and None not in record.mesh_x + record.mesh_y + record.mesh_z:
        x, y, z = record_coordinates(record, side, offset)
        xaper = -x[0]
    else:
        x, y, z = mesh_coordinates(xaper, z_length, side, offset, z_min=grid.ZMIN)
    xx = x[np.newaxis, :].astype(np.float64)
    y_squared = (y * y)[:, np.newaxis].astype(np.float64)  # rounded to single, as the loop does
    r = np.sqrt((xx * xx + y_squared).astype(np.float32).astype(np.float64)).astype(np.float32)
    z_step = np.float32(z_length) / np.float32(MAP_PLANES - 1)
    return MapMesh(side, float(offset), x, y, z, r, xaper, z_step, nearest_axis(x, y),
                   interpolated_points(grid, r, z), points_in_field(grid, r, z))


def _cell(value, origin, spacing, first):
    """INT((value - origin) / spacing + first) in single precision, saturating."""
    place = (value - origin) / spacing + np.float32(first)
    return np.trunc(np.clip(place.astype(np.float64), -2.0**31, 2.0**31 - 1)).astype(np.int64)


def _line_position(cell, first, spacing, origin):
    """(cell - first) x spacing + origin rounded once to single precision, as a fused
    multiply-add gives it: far from the origin this rounding moves the cell's node by more
    than the map's precision, so the check must form it the same way."""
    index = np.clip(cell - first, -2**24, 2**24).astype(np.float64)
    exact = index * np.float64(spacing) + np.float64(origin)
    return exact.astype(np.float32).astype(np.float64)


def _narrowed_bound(extent, origin, spacing, first):
    place = (np.float32(extent) - origin) / spacing + np.float32(0.1)
    return int(np.trunc(np.float64(place))) + first


def interpolate_as_converted(grid, r, z):
    """The conversion's interpolation of the table at (r, z), in double precision.

    The same cells (from single-precision coordinates), the same clamps to the bounds the
    map's half-width narrows, the node values on and beyond the last grid lines in use, and
    bilinear weights measured from the cell the point falls in.

    Parameters
    ----------
    grid : TableGrid
    r, z : numpy.ndarray
        float32, broadcastable to one shape: radius and z (cm) of the points.

    Returns
    -------
    tuple of numpy.ndarray
        float64 ER, EZ, HPHI at the points, in the table's units.
    """
    r, z = np.broadcast_arrays(np.asarray(r, np.float32), np.asarray(z, np.float32))
    lmax, kmax = last_lines(grid)
    cell_l = _cell(r, grid.RMIN, grid.DR, grid.LMIN)
    cell_k = _cell(z, grid.ZMIN, grid.DZ, grid.KMIN)
    node_r = _line_position(cell_l, grid.LMIN, grid.DR, grid.RMIN)
    node_z = _line_position(cell_k, grid.KMIN, grid.DZ, grid.ZMIN)
    l = np.maximum(np.minimum(cell_l, lmax), grid.LMIN)
    k = np.maximum(np.minimum(cell_k, kmax), grid.KMIN)
    edge = (l == lmax) | (k == kmax)
    u = np.where(edge, 0.0, (z - node_z) / np.float64(grid.DZ))
    t = np.where(edge, 0.0, (r - node_r) / np.float64(grid.DR))
    l_next = np.where(edge, l, l + 1)
    k_next = np.where(edge, k, k + 1)

    # A place beyond the table's own rows holds 0, as in the conversion's store.
    shape = (max(lmax, grid.LMAX) + 2, max(kmax, grid.KMAX) + 2)
    fields = []
    for plane in (grid.ER, grid.EZ, grid.HPHI):
        padded = np.zeros(shape)
        padded[grid.LMIN:grid.LMAX + 1, grid.KMIN:grid.KMAX + 1] = plane
        fields.append((1 - t) * (1 - u) * padded[l, k] + t * (1 - u) * padded[l_next, k]
                      + (1 - t) * u * padded[l, k_next] + t * u * padded[l_next, k_next])
    return tuple(fields)


def last_lines(grid):
    """The last radial and longitudinal grid lines the conversion interpolates towards.

    Returns
    -------
    tuple of int
        (L, K): the last radial line within XAPER and the last longitudinal line, each
        within a tenth of a spacing, as grid indices.
    """
    return (_narrowed_bound(xaper_from_r_max(grid.RMAX), grid.RMIN, grid.DR, grid.LMIN),
            _narrowed_bound(grid.ZMAX, grid.ZMIN, grid.DZ, grid.KMIN))


def interpolated_points(grid, r, z):
    """Points of the map that lie inside a cell of the table and are interpolated.

    On and beyond the last radial grid line within XAPER, and on the last longitudinal one,
    a point takes a node's values unchanged: the map is no smooth field there.

    Parameters
    ----------
    grid : TableGrid
    r : numpy.ndarray
        float32, shape (39, 39): radius of the points.
    z : numpy.ndarray
        float32, shape (99,): the planes.

    Returns
    -------
    numpy.ndarray
        bool, shape (99, 39, 39).
    """
    lmax, kmax = last_lines(grid)
    inside_r = np.maximum(_cell(r, grid.RMIN, grid.DR, grid.LMIN), grid.LMIN) < lmax
    inside_z = np.maximum(_cell(z, grid.ZMIN, grid.DZ, grid.KMIN), grid.KMIN) < kmax
    return inside_z[:, None, None] & inside_r[None, :, :]


def points_in_field(grid, r, z):
    """Points of the map whose value comes only from nodes that carry field.

    The nodes the conversion takes a point's value from (the corners of its cell, or the
    node itself on and beyond the last grid lines) must all have some field: next to a
    node without any (metal), the map's field has the table's jump across the wall.

    Parameters
    ----------
    grid : TableGrid
    r : numpy.ndarray
        float32, shape (39, 39): radius of the points.
    z : numpy.ndarray
        float32, shape (99,): the planes.

    Returns
    -------
    numpy.ndarray
        bool, shape (99, 39, 39).
    """
    lmax, kmax = last_lines(grid)
    l = np.maximum(np.minimum(_cell(r, grid.RMIN, grid.DR, grid.LMIN), lmax), grid.LMIN)
    k = np.maximum(np.minimum(_cell(z, grid.ZMIN, grid.DZ, grid.KMIN), kmax), grid.KMIN)
    # A place beyond the table's own rows holds no field, as in the conversion's store.
    field = np.zeros((max(lmax, grid.LMAX) + 2, max(kmax, grid.KMAX) + 2), bool)
    field[grid.LMIN:grid.LMAX + 1, grid.KMIN:grid.KMAX + 1] = grid.carries_field()
    l, k = l[None, :, :], k[:, None, None]  # broadcast to (99, 39, 39)
    # On the last grid lines the conversion takes the node at (l, k) alone.
    edge = (l == lmax) | (k == kmax)
    l_next, k_next = np.where(edge, l, l + 1), np.where(edge, k, k + 1)
    return field[l, k] & field[l_next, k] & field[l, k_next] & field[l_next, k_next]


def decompose(er, ez, hphi, mesh, emax):
    """Cartesian map components from cylindrical ones, divided by EMAX, as the map holds them.

    Parameters
    ----------
    er, ez, hphi : numpy.ndarray
        float64, shape (99, 39, 39): fields at the map's points.
    mesh : MapMesh
        The points, and the side (for the upstream half EX and EY change sign).
    emax : float

    Returns
    -------
    numpy.ndarray
        float64, shape (99, 39, 39, 6): EX, EY, EZ, BX, BY, BZ.
    """
    r = mesh.r.astype(np.float64)
    on_axis = r == 0
    safe_r = np.where(on_axis, 1.0, r)
    cosine = np.where(on_axis, 0.0, mesh.x[np.newaxis, :] / safe_r)
    sine = np.where(on_axis, 0.0, mesh.y[:, np.newaxis].astype(np.float64) / safe_r)
    a, b = er / np.float64(emax), hphi / np.float64(emax)
    turn = -1.0 if mesh.side == 1 else 1.0
    return np.stack([turn * a * cosine, turn * a * sine, ez / np.float64(emax),
                     -b * sine, b * cosine, np.zeros_like(ez)], axis=-1)


def expected_map(grid, mesh):
    """The map the conversion should write for this table on this mesh, in double precision.

    Parameters
    ----------
    grid : TableGrid
    mesh : MapMesh
        From ``map_mesh``: the side and offset the map is taken to be made with.

    Returns
    -------
    numpy.ndarray
        float64, shape (99, 39, 39, 6).
    """
    er, ez, hphi = interpolate_as_converted(grid, mesh.r[np.newaxis], mesh.z[:, None, None])
    return decompose(er, ez, hphi, mesh, grid.EMAX)


def point_place(mesh, plane, row, column):
    """Where a map point lies: its indices and its coordinates (cm)."""
    return {"plane": int(plane), "row": int(row), "column": int(column),
            "x_cm": float(mesh.x[column]), "y_cm": float(mesh.y[row]),
            "z_cm": float(mesh.z[plane]), "r_cm": float(mesh.r[row, column])}
