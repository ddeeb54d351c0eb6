"""Sections 4 and 5 of the check: Maxwell's equations on the table's nodes and on the map's mesh.

E and H of an RF field are a quarter period apart: their amplitudes obey curl H = eps0 w E
(Ampere), which gives the frequency the fields imply. Faraday's law, curl E = mu0 w H, is not
used: a solver's table holds H as it was solved for and E derived from H's derivatives, so
curl E takes second derivatives of the solution, and near the axis it is the small difference
of two large terms (dEr/dz and dEz/dr). On sound real tables it gives figures such as
-4093 MHz for a 402 MHz cavity, with or without the nodes next to metal.
"""

import math

import numpy as np

from .conversion_rules import point_place

VACUUM_PERMITTIVITY = 8.8541878128e-12  # F/m
PER_CM = 100.0  # a derivative per cm is 100 times the one per m
MV = 1e6  # V per MV
PLAUSIBLE_FREQUENCY_MHZ = (1.0, 1e5)  # without a stated frequency, outside is a finding
SUSPECTED_RANGE_MHZ = (10.0, 3e4)  # where a unit fault's corrected figure should land
STATED_CLOSE = 0.1  # how near the stated frequency a corrected figure must come

# Faults of the table's units, by the factor they scale the frequency Ampere's law gives.
UNIT_FAULTS = {
    0.1: "lengths in mm read as cm",
    10.0: "lengths in cm read as mm",
    1e-6: "E in V/m read as MV/m",
    1e-7: "E in V/m and lengths in mm, read as MV/m and cm",
    1e6: "H in kA/m or E in V/m where MV/m was meant, a factor 10^6",
}
# Faults of the stated frequency itself, by the factor (figure / stated) they give. A wrong
# stated frequency and a wrong length unit both give a factor of 10: the figures cannot tell
# them apart, so both are named.
STATED_FAULTS = {
    0.1: "a stated frequency ten times too high",
    10.0: "a stated frequency ten times too low",
    1e-3: "a stated frequency in kHz, not MHz",
    1e3: "a stated frequency in GHz, not MHz",
    1e-6: "a stated frequency in Hz, not MHz",
}
SUSPECTED_FACTORS = sorted(set(UNIT_FAULTS) | set(STATED_FAULTS))


def _least_squares_frequency(curl, field, constant):
    """Frequency (MHz) of curl = constant ω field, in least squares over the given values."""
    denominator = float(np.sum(field * field))
    if denominator == 0:
        return math.nan
    omega = float(np.sum(curl * field)) / (constant * denominator)
    return omega / (2 * math.pi) / 1e6


def suspected_faults(figure_mhz, stated_mhz=None):
    """Every fault that would explain a frequency off from the stated or a plausible one.

    Parameters
    ----------
    figure_mhz : float
        The frequency the table's fields imply.
    stated_mhz : float, optional
        The frequency given or stated.

    Returns
    -------
    list of str
        With a stated frequency: the faults of the units and of the stated frequency whose
        factor brings the figure within 10 % of the stated one. Without one, when the figure
        lies outside 1 MHz to 100 GHz: the unit faults whose factor brings it into
        10 MHz to 30 GHz. Empty when none does.
    """
    if not (figure_mhz and math.isfinite(figure_mhz)) or figure_mhz < 0:
        return []
    if not stated_mhz and PLAUSIBLE_FREQUENCY_MHZ[0] <= figure_mhz <= PLAUSIBLE_FREQUENCY_MHZ[1]:
        return []
    faults = []
    for factor in SUSPECTED_FACTORS:
        corrected = figure_mhz / factor
        if stated_mhz:
            if abs(corrected / stated_mhz - 1) <= STATED_CLOSE:
                faults += [table[factor] for table in (UNIT_FAULTS, STATED_FAULTS)
                           if factor in table]
        elif factor in UNIT_FAULTS:
            if SUSPECTED_RANGE_MHZ[0] <= corrected <= SUSPECTED_RANGE_MHZ[1]:
                faults.append(UNIT_FAULTS[factor])
    return faults


def table_physics(grid, stated_mhz=None):
    """Ampère's law and the divergence of E on the table's interior nodes.

    Central differences on the (r, z) grid, lengths in cm, E in MV/m, H in A/m; the nodes on
    the grid's border and on the axis are left out. The divergence is taken only at nodes
    off metal walls (the node and its four neighbours all carry field): across a wall E
    jumps, and its derivatives say nothing of the field.

    Returns
    -------
    dict
        ``ampere_mhz`` (judged against ``stated_mhz``) and the interior ``nodes`` it is
        taken over; ``divergence`` (largest |div E| x spacing / largest |E|, where, rms, and
        the ``nodes`` off metal walls), for information; ``stated_mhz``, ``difference`` and
        ``suspected_unit``, the list of faults that would explain a frequency that is off.
    """
    # SI units throughout: m, V/m, A/m.
    r_m = grid.node_r()[1:-1, None] / PER_CM
    dr, dz = np.float64(grid.DR) / PER_CM, np.float64(grid.DZ) / PER_CM
    er, ez, h = (plane.astype(np.float64) * scale for plane, scale in
                 ((grid.ER, MV), (grid.EZ, MV), (grid.HPHI, 1.0)))
    interior = (slice(1, -1), slice(1, -1))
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
    field = grid.carries_field()
    off_walls = (field[1:-1, 1:-1] & field[2:, 1:-1] & field[:-2, 1:-1] & field[1:-1, 2:]
                 & field[1:-1, :-2])[keep]
    divergence = np.where(off_walls, d_dr(er) + er_in / r_m + d_dz(ez), 0.0)
    largest_e = float(np.max(np.hypot(er, ez))) or 1.0
    spacing = min(dr, dz)
    if np.any(off_walls):
        at = np.unravel_index(int(np.argmax(np.abs(divergence))), divergence.shape)
        figures["divergence"] = {
            "nodes": int(np.count_nonzero(off_walls)),
            "largest": float(abs(divergence[at])) * spacing / largest_e,
            "rms": float(np.sqrt(np.mean(divergence[off_walls] ** 2))) * spacing / largest_e,
            "r_cm": float(r_m[at[0], 0] * PER_CM),
            "z_cm": float(grid.node_z()[1:-1][at[1]])}
    figures["stated_mhz"] = stated_mhz
    if stated_mhz:
        figures["difference"] = figures["ampere_mhz"] / stated_mhz - 1
    figures["suspected_unit"] = suspected_faults(figures["ampere_mhz"], stated_mhz)
    return figures


def map_physics(field, mesh):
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
    mesh : MapMesh

    Returns
    -------
    dict
        ``ampere_mhz``, the number of points used and left out, and ``divergence``
        (over the points off metal walls, for information).
    """
    f = field.astype(np.float64)
    ex, ey, ez, bx, by, bz = (f[..., n] for n in range(6))
    dx = np.diff(mesh.x.astype(np.float64)).mean() / PER_CM
    dy = np.diff(mesh.y.astype(np.float64)).mean() / PER_CM
    dz = float(mesh.z_step) / PER_CM

    def d(values, axis, step):
        moved = np.moveaxis(values, axis, 0)
        return np.moveaxis((moved[2:] - moved[:-2]) / (2 * step), 0, axis)

    def inner(values):
        return values[1:-1, 1:-1, 1:-1]

    # Axes: 0 plane (z), 1 row (y), 2 column (x); trim each derivative to the interior.
    d_dx = lambda v: d(v, 2, dx)[1:-1, 1:-1, :]  # noqa: E731
    d_dy = lambda v: d(v, 1, dy)[1:-1, :, 1:-1]  # noqa: E731
    d_dz = lambda v: d(v, 0, dz)[:, 1:-1, 1:-1]  # noqa: E731
    def with_neighbours(p):
        return (inner(p) & p[:-2, 1:-1, 1:-1] & p[2:, 1:-1, 1:-1] & p[1:-1, :-2, 1:-1]
                & p[1:-1, 2:, 1:-1] & p[1:-1, 1:-1, :-2] & p[1:-1, 1:-1, 2:])

    within = with_neighbours(mesh.interpolated)
    # Across a metal wall the map's E jumps as the table's does: its divergence is taken
    # only where the point and its neighbours lie in cells whose nodes all carry field.
    off_walls = within & with_neighbours(mesh.in_field)
    curl = [d_dy(bz) - d_dz(by), d_dz(bx) - d_dx(bz), d_dx(by) - d_dy(bx)]
    e = [inner(ex), inner(ey), inner(ez)]
    curl_values = np.concatenate([c[within] for c in curl])
    e_values = np.concatenate([c[within] for c in e]) * MV
    figures = {"points": int(np.count_nonzero(within)),
               "left_out": int(ex.size - np.count_nonzero(within)),
               "ampere_mhz": _least_squares_frequency(curl_values, e_values, VACUUM_PERMITTIVITY)}
    divergence = np.where(off_walls, d_dx(ex) + d_dy(ey) + d_dz(ez), 0.0)
    largest_e = float(np.max(np.sqrt(sum(c**2 for c in e))[within], initial=0.0)) or 1.0
    at = np.unravel_index(int(np.argmax(np.abs(divergence))), divergence.shape)
    spacing = min(dx, dy, dz)
    figures["divergence"] = {
        "points": int(np.count_nonzero(off_walls)),
        "largest": float(abs(divergence[at])) * spacing / largest_e,
        "rms": (float(np.sqrt(np.mean(divergence[off_walls] ** 2))) * spacing / largest_e
                if np.any(off_walls) else 0.0),
        **point_place(mesh, at[0] + 1, at[1] + 1, at[2] + 1)}
    return figures
