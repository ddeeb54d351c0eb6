"""Figures that tell whether a map is the field of its table, and the table a physical RF field.

Each function returns a plain dict of numbers (and where they are worst), ready for JSON;
``judge`` turns them into findings against the thresholds below.
"""

import math

import numpy as np

from .mapfile import COMPONENTS
from .mesh import mesh_coordinates, nearest_axis, xaper_from_r_max

SPEED_OF_LIGHT = 299792458.0  # m/s
VACUUM_PERMITTIVITY = 8.8541878128e-12  # F/m
VACUUM_PERMEABILITY = 1.25663706212e-6  # H/m
PER_CM = 100.0  # a derivative per cm is 100 times the one per m
MV = 1e6  # V per MV

THRESHOLDS = {
    "faithfulness": 1e-5,  # largest |map - table| in map units
    "resolution": 1e-2,  # rms of bilinear - cubic relative to EMAX (or the largest |H|)
    "voltage": 1e-3,  # relative difference of V0 (and of |V|, relative to V0), map vs table
    "table_frequency": 0.02,  # table's frequency against the stated one, relative
    "map_frequency": 0.05,  # map's frequency against the table's, relative
}
PLAUSIBLE_FREQUENCY_MHZ = (1.0, 1e5)  # without a stated frequency, outside is a finding

# Unit faults that scale the frequency Ampere's law gives, with the factor they scale it by.
UNIT_FAULTS = (
    (0.1, "lengths in mm read as cm"),
    (10.0, "lengths in cm read as mm"),
    (1e-6, "E in V/m read as MV/m"),
    (1e-7, "E in V/m and lengths in mm, read as MV/m and cm"),
    (1e6, "H in kA/m or E in V/m where MV/m was meant, a factor 10^6"),
)


# ---------------------------------------------------------------------------------------
# The map's mesh and the conversion's interpolation, in double precision


def map_mesh(grid, side, offset):
    """Coordinates of the map's points and their radius, as the conversion forms them.

    Parameters
    ----------
    grid : TableGrid
    side : {-1, 1}
    offset : float
        The dipole offset (cm).

    Returns
    -------
    dict
        ``x``, ``y`` float32 (39,); ``z`` float32 (99,) in file order; ``r`` float32
        (39, 39), rows by columns; ``xaper`` float32.
    """
    xaper = xaper_from_r_max(grid.RMAX)
    x, y, z = mesh_coordinates(xaper, grid.ZMAX - grid.ZMIN, side, offset, z_min=grid.ZMIN)
    xx = x[np.newaxis, :].astype(np.float64)
    y_squared = (y * y)[:, np.newaxis].astype(np.float64)  # rounded to single, as the loop does
    r = np.sqrt((xx * xx + y_squared).astype(np.float32).astype(np.float64)).astype(np.float32)
    return {"x": x, "y": y, "z": z, "r": r, "xaper": xaper}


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
    lmax = _narrowed_bound(xaper_from_r_max(grid.RMAX), grid.RMIN, grid.DR, grid.LMIN)
    kmax = _narrowed_bound(grid.ZMAX, grid.ZMIN, grid.DZ, grid.KMIN)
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


def interpolated_points(grid, mesh):
    """Points of the map that lie inside a cell of the table and are interpolated.

    On and beyond the last radial grid line within XAPER, and on the last longitudinal one,
    a point takes a node's values unchanged: the map is no smooth field there.

    Returns
    -------
    numpy.ndarray
        bool, shape (99, 39, 39).
    """
    lmax = _narrowed_bound(xaper_from_r_max(grid.RMAX), grid.RMIN, grid.DR, grid.LMIN)
    kmax = _narrowed_bound(grid.ZMAX, grid.ZMIN, grid.DZ, grid.KMIN)
    inside_r = np.maximum(_cell(mesh["r"], grid.RMIN, grid.DR, grid.LMIN), grid.LMIN) < lmax
    inside_z = np.maximum(_cell(mesh["z"], grid.ZMIN, grid.DZ, grid.KMIN), grid.KMIN) < kmax
    return inside_z[:, None, None] & inside_r[None, :, :]


def decompose(er, ez, hphi, mesh, emax, side):
    """Cartesian map components from cylindrical ones, divided by EMAX, as the map holds them.

    Parameters
    ----------
    er, ez, hphi : numpy.ndarray
        float64, shape (99, 39, 39): fields at the map's points.
    mesh : dict
        From ``map_mesh``.
    emax : float
    side : {-1, 1}

    Returns
    -------
    numpy.ndarray
        float64, shape (99, 39, 39, 6): EX, EY, EZ, BX, BY, BZ.
    """
    r = mesh["r"].astype(np.float64)
    on_axis = r == 0
    safe_r = np.where(on_axis, 1.0, r)
    cosine = np.where(on_axis, 0.0, mesh["x"][np.newaxis, :] / safe_r)
    sine = np.where(on_axis, 0.0, mesh["y"][:, np.newaxis].astype(np.float64) / safe_r)
    a, b = er / np.float64(emax), hphi / np.float64(emax)
    turn = -1.0 if side == 1 else 1.0
    return np.stack([turn * a * cosine, turn * a * sine, ez / np.float64(emax),
                     -b * sine, b * cosine, np.zeros_like(ez)], axis=-1)


def expected_map(grid, side, offset):
    """The map the conversion should write for this table, side and offset, in double precision.

    Returns
    -------
    expected : numpy.ndarray
        float64, shape (99, 39, 39, 6).
    mesh : dict
        From ``map_mesh``.
    """
    mesh = map_mesh(grid, side, offset)
    er, ez, hphi = interpolate_as_converted(grid, mesh["r"][np.newaxis], mesh["z"][:, None, None])
    return decompose(er, ez, hphi, mesh, grid.EMAX, side), mesh


def _where(mesh, plane, row, column):
    return {"plane": int(plane), "row": int(row), "column": int(column),
            "x_cm": float(mesh["x"][column]), "y_cm": float(mesh["y"][row]),
            "z_cm": float(mesh["z"][plane]), "r_cm": float(mesh["r"][row, column])}


def _worst(values, mask):
    """Index of the largest |value| within mask (values of shape (99, 39, 39, n))."""
    masked = np.where(mask[..., np.newaxis], np.abs(values), -1.0)
    flat = int(np.argmax(masked))
    return np.unravel_index(flat, masked.shape), float(masked.flat[flat])


# ---------------------------------------------------------------------------------------
# 1. Faithfulness


def faithfulness(field, expected, mesh):
    """Largest difference between the map and the conversion's interpolation of the table.

    Parameters
    ----------
    field : numpy.ndarray
        float32, shape (99, 39, 39, 6): the map.
    expected : numpy.ndarray
        float64, same shape: from ``expected_map``.
    mesh : dict

    Returns
    -------
    dict
        ``e``: largest |difference| of EX, EY, EZ (map units, E / EMAX) and where; ``b``:
        largest |difference| of BX, BY, BZ relative to the largest |B| of the table's map, and
        where; ``points``: how many points lie within XAPER of the axis.
    """
    within = np.broadcast_to(mesh["r"] <= mesh["xaper"], field.shape[:3])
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
                         **_where(mesh, plane, row, column)}
    figures["b"]["largest_b"] = b_scale
    return figures


# ---------------------------------------------------------------------------------------
# 2. Resolution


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
    return tuple((1 - t) * (1 - u) * p[l, k] + t * (1 - u) * p[l1, k] + (1 - t) * u * p[l, k1]
                 + t * u * p[l1, k1] for p in (grid.ER, grid.EZ, grid.HPHI))


def resolution(grid, mesh):
    """How far the bilinear interpolation lies from a cubic spline through the same nodes.

    Compared at the map's points within XAPER, on the cylindrical components: E relative to
    |EMAX|, H relative to the largest |H| of the table. This is the error of interpolating the
    table linearly at all: large where the table's spacing is coarse for its field.

    Returns
    -------
    dict
        ``largest`` and ``rms`` (dimensionless), the component and the (r, z) of the largest.
    """
    from scipy.interpolate import RectBivariateSpline  # only this section needs scipy

    r_nodes, z_nodes = grid.node_r(), grid.node_z()
    within = mesh["r"] <= mesh["xaper"]
    r = np.broadcast_to(mesh["r"][within].astype(np.float64), (mesh["z"].size, int(within.sum())))
    z = np.broadcast_to(mesh["z"].astype(np.float64)[:, None], r.shape)
    bilinear = _bilinear(grid, r, z)
    h_scale = float(np.max(np.abs(grid.HPHI))) or 1.0
    scales = (abs(float(grid.EMAX)), abs(float(grid.EMAX)), h_scale)
    order = min(3, r_nodes.size - 1), min(3, z_nodes.size - 1)
    worst, squares, count = None, 0.0, 0
    for name, plane, linear, scale in zip(("Er", "Ez", "H"), (grid.ER, grid.EZ, grid.HPHI),
                                          bilinear, scales):
        spline = RectBivariateSpline(r_nodes, z_nodes, plane.astype(np.float64),
                                     kx=order[0], ky=order[1], s=0)
        difference = (linear - spline.ev(r, z)) / scale
        squares += float(np.sum(difference**2))
        count += difference.size
        at = np.unravel_index(int(np.argmax(np.abs(difference))), difference.shape)
        if worst is None or abs(difference[at]) > worst["largest"]:
            worst = {"largest": float(abs(difference[at])), "component": name,
                     "r_cm": float(r[at]), "z_cm": float(z[at])}
    worst["rms"] = math.sqrt(squares / count)
    return worst


# ---------------------------------------------------------------------------------------
# 3. Energy gain on the axis


def _linear_absolute_integral(z, f):
    """∫|f| dz of the piecewise-linear f through (z, f), exactly."""
    h = np.diff(z)
    f0, f1 = f[:-1], f[1:]
    same_sign = f0 * f1 >= 0
    total = np.abs(f0) + np.abs(f1)
    crossing = np.divide(f0**2 + f1**2, total, out=np.zeros_like(total), where=total > 0)
    return float(np.sum(h * np.where(same_sign, total, crossing) / 2))


def _linear_fourier_integral(z, f, wavenumber):
    """∫ f e^{i k z} dz of the piecewise-linear f through (z, f), exactly."""
    h = np.diff(z)
    theta = wavenumber * h
    small = np.abs(theta) < 1e-3
    safe = np.where(small, 1.0, theta)
    phase = np.exp(1j * safe)
    whole = np.where(small, 1 + 0.5j * theta - theta**2 / 6, (phase - 1) / (1j * safe))
    ramp = np.where(small, 0.5 + 1j * theta / 3 - theta**2 / 8,
                    phase / (1j * safe) - (phase - 1) / (1j * safe) ** 2)
    f0, f1 = f[:-1], f[1:]
    return complex(np.sum(h * np.exp(1j * wavenumber * z[:-1]) * (f0 * (whole - ramp) + f1 * ramp)))


def axis_voltage(z_cm, ez_mv_per_m, frequency_mhz=None):
    """V0 = ∫|Ez| dz and, with a frequency, V = |∫ Ez e^{iωz/c} dz|, its phase and T = V / V0.

    The field is taken as linear between the given points, as a map or a table is read.

    Parameters
    ----------
    z_cm : numpy.ndarray
        float64, shape (n,), increasing: z of the points (cm).
    ez_mv_per_m : numpy.ndarray
        float64, shape (n,): Ez there (MV/m).
    frequency_mhz : float, optional

    Returns
    -------
    dict
        ``v0_mv``; with a frequency also ``v_mv``, ``phase_deg`` and ``transit_time_factor``.
    """
    z_m = np.asarray(z_cm, np.float64) / PER_CM
    ez = np.asarray(ez_mv_per_m, np.float64)
    figures = {"v0_mv": _linear_absolute_integral(z_m, ez)}
    if frequency_mhz:
        wavenumber = 2 * math.pi * frequency_mhz * 1e6 / SPEED_OF_LIGHT  # 1/m
        voltage = _linear_fourier_integral(z_m, ez, wavenumber)
        figures["v_mv"] = abs(voltage)
        figures["phase_deg"] = math.degrees(math.atan2(voltage.imag, voltage.real))
        figures["transit_time_factor"] = abs(voltage) / figures["v0_mv"] if figures["v0_mv"] else 0.0
    return figures


def energy_gain(field, grid, mesh, frequency_mhz=None):
    """Axial voltage from the map's line nearest the axis and from the table along that line.

    Returns
    -------
    dict
        ``map`` and ``table`` (see ``axis_voltage``), the line's row, column and r, the
        relative difference of V0 and, with a frequency, of |V| (relative to the table's V0),
        of the phase (degrees) and of T.
    """
    row, column = nearest_axis(mesh["x"], mesh["y"])
    emax = np.float64(grid.EMAX)
    order = np.argsort(mesh["z"], kind="stable")
    z_map = mesh["z"][order].astype(np.float64)
    ez_map = field[order, row, column, COMPONENTS.index("EZ")].astype(np.float64) * emax
    # The table along the same line: its nodes interpolated in r only, over the map's z range.
    line_r = np.float64(mesh["r"][row, column])
    z_nodes = grid.node_z()
    # The last plane may fall short of the last node by a rounding: a tenth of a spacing
    # decides, as it does for the conversion's bounds.
    tolerance = 0.1 * abs(np.float64(grid.DZ))
    in_range = (z_nodes >= z_map[0] - tolerance) & (z_nodes <= z_map[-1] + tolerance)
    place = (line_r - np.float64(grid.RMIN)) / np.float64(grid.DR)
    lower = int(min(max(math.floor(place), 0), grid.EZ.shape[0] - 2)) if grid.EZ.shape[0] > 1 else 0
    fraction = place - lower if grid.EZ.shape[0] > 1 else 0.0
    upper = min(lower + 1, grid.EZ.shape[0] - 1)
    ez_line = (1 - fraction) * grid.EZ[lower] + fraction * grid.EZ[upper]
    from_map = axis_voltage(z_map, ez_map, frequency_mhz)
    from_table = axis_voltage(z_nodes[in_range], ez_line[in_range].astype(np.float64), frequency_mhz)
    figures = {"row": row, "column": column, "r_cm": float(line_r), "frequency_mhz": frequency_mhz,
               "map": from_map, "table": from_table}
    v0 = from_table["v0_mv"]
    figures["v0_difference"] = (from_map["v0_mv"] - v0) / v0 if v0 else math.inf
    if frequency_mhz:
        figures["v_difference"] = (from_map["v_mv"] - from_table["v_mv"]) / v0 if v0 else math.inf
        phase = from_map["phase_deg"] - from_table["phase_deg"]
        figures["phase_difference_deg"] = (phase + 180.0) % 360.0 - 180.0
        figures["transit_time_factor_difference"] = (
            from_map["transit_time_factor"] - from_table["transit_time_factor"])
    return figures


# ---------------------------------------------------------------------------------------
# 4. The table's own physics


def _least_squares_frequency(curl, field, constant):
    """Frequency (MHz) of curl = constant ω field, in least squares over the given values."""
    denominator = float(np.sum(field * field))
    if denominator == 0:
        return math.nan
    omega = float(np.sum(curl * field)) / (constant * denominator)
    return omega / (2 * math.pi) / 1e6


def suspected_unit(figure_mhz, stated_mhz=None):
    """The unit fault that would explain a frequency off from the stated or a plausible one."""
    if not (figure_mhz and math.isfinite(figure_mhz)) or figure_mhz < 0:
        return None
    if not stated_mhz and PLAUSIBLE_FREQUENCY_MHZ[0] <= figure_mhz <= PLAUSIBLE_FREQUENCY_MHZ[1]:
        return None
    for factor, fault in UNIT_FAULTS:
        corrected = figure_mhz / factor
        if stated_mhz:
            if abs(corrected / stated_mhz - 1) <= THRESHOLDS["table_frequency"] * 5:
                return fault
        elif 100.0 <= corrected <= 3000.0:
            return fault
    return None


def table_physics(grid, stated_mhz=None):
    """Ampère's and Faraday's laws and the divergence of E on the table's interior nodes.

    Central differences on the (r, z) grid, lengths in cm, E in MV/m, H in A/m; the nodes on
    the grid's border and on the axis are left out.

    Returns
    -------
    dict
        ``ampere_mhz`` (judged against ``stated_mhz``), ``faraday_mhz`` and ``divergence``
        (largest |div E| x spacing / largest |E|, and where) for information, and the unit
        suspected when the frequency is off.
    """
    r = grid.node_r()[1:-1, None]
    dr, dz = np.float64(grid.DR) / PER_CM, np.float64(grid.DZ) / PER_CM  # m
    er, ez, h = (plane.astype(np.float64) * scale for plane, scale in
                 ((grid.ER, MV), (grid.EZ, MV), (grid.HPHI, 1.0)))
    interior = (slice(1, -1), slice(1, -1))
    r_m = r / PER_CM
    keep = r_m[:, 0] > 0  # the axis, where H / r has no value, is left out
    figures = {"nodes": int(np.count_nonzero(keep)) * max(er.shape[1] - 2, 0)}

    def d_dr(plane):
        return ((plane[2:, 1:-1] - plane[:-2, 1:-1]) / (2 * dr))[keep]

    def d_dz(plane):
        return ((plane[1:-1, 2:] - plane[1:-1, :-2]) / (2 * dz))[keep]

    r_m = r_m[keep]
    h_in, er_in, ez_in = (plane[interior][keep] for plane in (h, er, ez))
    curl_h_z = d_dr(h) + h_in / r_m
    curl_h_r = -d_dz(h)
    figures["ampere_mhz"] = _least_squares_frequency(
        np.concatenate([curl_h_z.ravel(), curl_h_r.ravel()]),
        np.concatenate([ez_in.ravel(), er_in.ravel()]), VACUUM_PERMITTIVITY)
    curl_e = d_dz(er) - d_dr(ez)
    figures["faraday_mhz"] = _least_squares_frequency(curl_e.ravel(), h_in.ravel(),
                                                      VACUUM_PERMEABILITY)
    divergence = d_dr(er) + er_in / r_m + d_dz(ez)
    largest_e = float(np.max(np.hypot(er, ez))) or 1.0
    spacing = min(dr, dz)
    if divergence.size:
        at = np.unravel_index(int(np.argmax(np.abs(divergence))), divergence.shape)
        figures["divergence"] = {
            "largest": float(abs(divergence[at])) * spacing / largest_e,
            "rms": float(np.sqrt(np.mean(divergence**2))) * spacing / largest_e,
            "r_cm": float(r_m[at[0], 0] * PER_CM),
            "z_cm": float(grid.node_z()[1:-1][at[1]])}
    figures["stated_mhz"] = stated_mhz
    if stated_mhz:
        figures["difference"] = figures["ampere_mhz"] / stated_mhz - 1
    figures["suspected_unit"] = suspected_unit(figures["ampere_mhz"], stated_mhz)
    return figures


# ---------------------------------------------------------------------------------------
# 5. The map's own physics


def map_physics(field, mesh, z_step, interpolated):
    """Ampère's law and the divergence of E on the map's interior points.

    Central differences on the Cartesian mesh, the planes taken in the order of the file (the
    side's order, in which the map is a field of its own). A point is used when it and its six
    neighbours are interpolated points of the table (within the last radial grid line inside
    XAPER, short of the last longitudinal one): the others, with the mesh's border (first and
    last planes, rows and columns), are left out and counted.

    Parameters
    ----------
    field : numpy.ndarray
        float32, shape (99, 39, 39, 6).
    mesh : dict
        From ``map_mesh``.
    z_step : float
        Spacing of the planes (cm).
    interpolated : numpy.ndarray
        bool, shape (99, 39, 39): from ``interpolated_points``.

    Returns
    -------
    dict
        ``ampere_mhz``, the number of points used and left out, and ``divergence``.
    """
    f = field.astype(np.float64)
    ex, ey, ez, bx, by, bz = (f[..., n] for n in range(6))
    dx = np.diff(mesh["x"].astype(np.float64)).mean() / PER_CM
    dy = np.diff(mesh["y"].astype(np.float64)).mean() / PER_CM
    dz = float(z_step) / PER_CM

    def d(values, axis, step):
        moved = np.moveaxis(values, axis, 0)
        return np.moveaxis((moved[2:] - moved[:-2]) / (2 * step), 0, axis)

    def inner(values):
        return values[1:-1, 1:-1, 1:-1]

    # Axes: 0 plane (z), 1 row (y), 2 column (x); trim each derivative to the interior.
    d_dx = lambda v: d(v, 2, dx)[1:-1, 1:-1, :]  # noqa: E731
    d_dy = lambda v: d(v, 1, dy)[1:-1, :, 1:-1]  # noqa: E731
    d_dz = lambda v: d(v, 0, dz)[:, 1:-1, 1:-1]  # noqa: E731
    p = interpolated
    within = (inner(p) & p[:-2, 1:-1, 1:-1] & p[2:, 1:-1, 1:-1] & p[1:-1, :-2, 1:-1]
              & p[1:-1, 2:, 1:-1] & p[1:-1, 1:-1, :-2] & p[1:-1, 1:-1, 2:])
    curl = [d_dy(bz) - d_dz(by), d_dz(bx) - d_dx(bz), d_dx(by) - d_dy(bx)]
    e = [inner(ex), inner(ey), inner(ez)]
    curl_values = np.concatenate([c[within] for c in curl])
    e_values = np.concatenate([c[within] for c in e]) * MV
    figures = {"points": int(np.count_nonzero(within)),
               "left_out": int(ex.size - np.count_nonzero(within)),
               "ampere_mhz": _least_squares_frequency(curl_values, e_values, VACUUM_PERMITTIVITY)}
    divergence = np.where(within, d_dx(ex) + d_dy(ey) + d_dz(ez), 0.0)
    largest_e = float(np.max(np.sqrt(sum(c**2 for c in e))[within])) or 1.0
    at = np.unravel_index(int(np.argmax(np.abs(divergence))), divergence.shape)
    spacing = min(dx, dy, dz)
    figures["divergence"] = {
        "largest": float(abs(divergence[at])) * spacing / largest_e,
        "rms": float(np.sqrt(np.mean(divergence[within] ** 2))) * spacing / largest_e,
        **_where(mesh, at[0] + 1, at[1] + 1, at[2] + 1)}
    return figures


# ---------------------------------------------------------------------------------------
# 6. Verdict


def judge(report):
    """The findings of a report: one short text per figure beyond its threshold.

    Parameters
    ----------
    report : dict
        With the sections ``faithfulness``, ``resolution``, ``energy_gain``,
        ``table_physics`` and ``map_physics``.

    Returns
    -------
    dict of str to list of str
        Findings by section (an empty list for a section found consistent).
    """
    limit = THRESHOLDS
    findings = {name: [] for name in
                ("faithfulness", "resolution", "energy_gain", "table_physics", "map_physics")}
    faithful = report["faithfulness"]
    for name, what in (("e", "E"), ("b", "B")):
        if not faithful[name]["largest"] <= limit["faithfulness"]:
            findings["faithfulness"].append(
                f"{what} of the map differs from the table's by {faithful[name]['largest']:.3g}")
    resolved = report["resolution"]
    if not resolved["rms"] <= limit["resolution"]:
        findings["resolution"].append(
            f"bilinear and cubic interpolation of the table differ by {resolved['rms']:.3g} (rms)")
    gain = report["energy_gain"]
    if not abs(gain["v0_difference"]) <= limit["voltage"]:
        findings["energy_gain"].append(f"V0 of map and table differ by {gain['v0_difference']:.3g}")
    if "v_difference" in gain and not abs(gain["v_difference"]) <= limit["voltage"]:
        findings["energy_gain"].append(
            f"the v = c voltage of map and table differ by {gain['v_difference']:.3g} of V0")
    table = report["table_physics"]
    frequency, stated = table["ampere_mhz"], table["stated_mhz"]
    unit = f" (suspect: {table['suspected_unit']})" if table["suspected_unit"] else ""
    if not math.isfinite(frequency):
        findings["table_physics"].append(
            "the table has too few interior nodes off the axis to check Ampere's law by")
    elif stated:
        if not abs(table["difference"]) <= limit["table_frequency"]:
            findings["table_physics"].append(
                f"the table's fields imply {frequency:.6g} MHz, not the stated {stated:.6g} MHz{unit}")
    elif not PLAUSIBLE_FREQUENCY_MHZ[0] <= frequency <= PLAUSIBLE_FREQUENCY_MHZ[1]:
        findings["table_physics"].append(
            f"the table's fields imply {frequency:.6g} MHz, outside 1 MHz to 100 GHz{unit}")
    mapped = report["map_physics"]
    # Without a figure of the table's own, the map is judged against the stated frequency.
    reference = frequency if math.isfinite(frequency) else stated
    whose = "the table's" if math.isfinite(frequency) else "the stated"
    if reference:
        ratio = mapped["ampere_mhz"] / reference
        if not abs(ratio - 1) <= limit["map_frequency"]:
            findings["map_physics"].append(
                f"the map's fields imply {mapped['ampere_mhz']:.6g} MHz, {whose} "
                f"{reference:.6g} MHz")
    return findings
