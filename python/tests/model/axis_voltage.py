"""Section 3 of the check: the axial voltage, and the v = c voltage, of map and table."""

import math

import numpy as np

from cavmap_plot.mapfile import COMPONENTS

SPEED_OF_LIGHT = 299792458.0  # m/s
PER_CM = 100.0  # cm per m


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


def crest_at_speed_of_light(field, grid, mesh, frequency_mhz):
    """The v = c crest, in the tracker's convention, of the map and of the table along the
    line nearest the axis, both in s from the map's first plane (the file's order).

    The gain at phase phi is A Re(e^{i phi} F), F = ∫ m(s) e^{iωs/c} ds, so the crest phase is
    -arg F and the crest gain at A = |EMAX| is |EMAX| |F|.

    Returns
    -------
    dict
        ``map`` and ``table``, each ``crest_phase_deg`` and ``gain_mev``, and
        ``crest_phase_difference_deg`` (map - table, in (-180, 180]).
    """
    row, column = mesh.axis
    emax = np.float64(grid.EMAX)
    z_file = mesh.z.astype(np.float64)
    direction = -1.0 if z_file[-1] < z_file[0] else 1.0
    s_map = np.abs(z_file - z_file[0])
    m_map = field[:, row, column, COMPONENTS.index("EZ")].astype(np.float64)
    line_r = np.float64(mesh.r[row, column])
    place = (line_r - np.float64(grid.RMIN)) / np.float64(grid.DR)
    lower = int(min(max(math.floor(place), 0), grid.EZ.shape[0] - 2)) if grid.EZ.shape[0] > 1 else 0
    fraction = place - lower if grid.EZ.shape[0] > 1 else 0.0
    upper = min(lower + 1, grid.EZ.shape[0] - 1)
    ez_line = (1 - fraction) * grid.EZ[lower].astype(np.float64) + fraction * grid.EZ[upper]
    s_nodes = (grid.node_z() - z_file[0]) * direction
    tolerance = 0.1 * abs(np.float64(grid.DZ))
    inside = (s_nodes >= -tolerance) & (s_nodes <= s_map[-1] + tolerance)
    order = np.argsort(s_nodes[inside], kind="stable")
    s_table = np.clip(s_nodes[inside][order], 0.0, s_map[-1])
    m_table = ez_line[inside][order] / emax
    wavenumber = 2 * math.pi * frequency_mhz * 1e6 / SPEED_OF_LIGHT  # 1/m
    figures = {}
    for name, s, m in (("map", s_map, m_map), ("table", s_table, m_table)):
        integral = _linear_fourier_integral(s / PER_CM, m, wavenumber)
        figures[name] = {"crest_phase_deg": -math.degrees(np.angle(integral)),
                         "gain_mev": abs(float(emax)) * abs(integral)}
    difference = figures["map"]["crest_phase_deg"] - figures["table"]["crest_phase_deg"]
    figures["crest_phase_difference_deg"] = -((-difference + 180.0) % 360.0 - 180.0)
    return figures


def energy_gain(field, grid, mesh, frequency_mhz=None):
    """Axial voltage from the map's line nearest the axis and from the table along that line.

    Parameters
    ----------
    field : numpy.ndarray
        float32, shape (99, 39, 39, 6): the map.
    grid : TableGrid
    mesh : MapMesh
    frequency_mhz : float, optional

    Returns
    -------
    dict
        ``map`` and ``table`` (see ``axis_voltage``), the line's row, column and r, the
        relative difference of V0 and, with a frequency, of |V| (relative to the table's V0),
        of the phase (degrees) and of T.
    """
    row, column = mesh.axis
    emax = np.float64(grid.EMAX)
    order = np.argsort(mesh.z, kind="stable")
    z_map = mesh.z[order].astype(np.float64)
    ez_map = field[order, row, column, COMPONENTS.index("EZ")].astype(np.float64) * emax
    # The table along the same line: its nodes interpolated in r only, over the map's z range.
    line_r = np.float64(mesh.r[row, column])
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
