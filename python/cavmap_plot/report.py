"""The verification report of a map against its table: the figures and their printed form."""

import math

from .axis_voltage import energy_gain
from .conversion_rules import expected_map, interpolated_points
from .faithfulness import faithfulness, resolution
from .maxwell import PLAUSIBLE_FREQUENCY_MHZ, map_physics, table_physics
from .verdict import THRESHOLDS, judge

SECTIONS = ("faithfulness", "resolution", "energy_gain", "table_physics", "map_physics")
TITLES = {
    "faithfulness": "1. faithfulness: map against the conversion's interpolation of the table",
    "resolution": "2. resolution: bilinear against cubic interpolation of the table",
    "energy_gain": "3. energy gain on the axis",
    "table_physics": "4. the table's own physics",
    "map_physics": "5. the map's own physics",
}


def build_report(field, grid, side=-1, offset=0.0, frequency_mhz=None):
    """Every figure of the report, its findings and its verdict, as one dict.

    Parameters
    ----------
    field : numpy.ndarray
        float32, shape (99, 39, 39, 6): the map, from ``read_map``.
    grid : TableGrid
        The table it was made from, from ``read_field_grid``.
    side : {-1, 1}
        The half given to the conversion.
    offset : float
        The dipole offset given to the conversion (cm).
    frequency_mhz : float, optional
        The cavity's frequency; the table's own (a T7 file's) when not given.

    Returns
    -------
    dict
        The sections of ``SECTIONS``, ``thresholds``, ``findings`` (by section) and
        ``verdict`` ("consistent" or "N findings").
    """
    stated = frequency_mhz or grid.frequency
    expected, mesh = expected_map(grid, side, offset)
    report = {
        "table": {"kind": grid.kind, "emax_mv_per_m": float(grid.EMAX),
                  "nodes": [int(n) for n in grid.EZ.shape], "dr_cm": float(grid.DR),
                  "dz_cm": float(grid.DZ), "stated_frequency_mhz": grid.frequency},
        "side": side, "offset_cm": offset, "xaper_cm": float(mesh["xaper"]),
        "thresholds": dict(THRESHOLDS),
        "faithfulness": faithfulness(field, expected, mesh),
        "resolution": resolution(grid, mesh),
        "energy_gain": energy_gain(field, grid, mesh, stated),
        "table_physics": table_physics(grid, stated),
        "map_physics": map_physics(field, mesh, (grid.ZMAX - grid.ZMIN) / 98,
                                   interpolated_points(grid, mesh)),
    }
    findings = judge(report)
    report["findings"] = findings
    count = sum(len(found) for found in findings.values())
    report["verdict"] = "consistent" if count == 0 else f"{count} finding" + ("s" if count > 1 else "")
    return report


def _at(where):
    return (f"plane {where['plane']}, row {where['row']}, column {where['column']} "
            f"(r = {where['r_cm']:.4g} cm, z = {where['z_cm']:.5g} cm)")


def _verdict(found):
    return "verdict: " + ("; ".join(found) if found else "consistent")


def _faithfulness_lines(figures, limit):
    e, b = figures["e"], figures["b"]
    return [
        f"points within XAPER: {figures['points']}",
        f"largest |E difference|: {e['largest']:.3g} of EMAX ({e['component']} {e['map']:.7g} "
        f"against {e['table']:.7g}), at {_at(e)}",
        f"largest |B difference|: {b['largest']:.3g} of the largest |B| "
        f"({b['largest_b']:.6g} (A/m)/(MV/m)) ({b['component']}), at {_at(b)}",
        f"threshold: {limit:g}",
    ]


def _resolution_lines(figures, limit):
    return [
        f"points compared: {figures['points']} ({figures['near_metal']} left out: in a cell "
        "next to a node without field)",
        f"largest difference: {figures['largest']:.3g} (of |EMAX| for E, of the largest |H| "
        f"for H), {figures['component']} at r = {figures['r_cm']:.4g} cm, "
        f"z = {figures['z_cm']:.5g} cm",
        f"root mean square: {figures['rms']:.3g}",
        f"threshold: {limit:g} (root mean square)",
    ]


def _energy_gain_lines(figures, limit):
    line = (f"line nearest the axis: row {figures['row']}, column {figures['column']} "
            f"(r = {figures['r_cm']:.3g} cm)")
    lines = [line]
    for source in ("map", "table"):
        lines.append(f"{source}: V0 = {figures[source]['v0_mv']:.7g} MV")
    lines.append(f"V0 difference (map - table) / table: {figures['v0_difference']:.3g}")
    if figures["frequency_mhz"]:
        lines.append(f"at {figures['frequency_mhz']:.7g} MHz, v = c:")
        for source in ("map", "table"):
            values = figures[source]
            lines.append(f"{source}: V = {values['v_mv']:.7g} MV, phase "
                         f"{values['phase_deg']:.3f} deg, T = {values['transit_time_factor']:.6f}")
        lines.append(f"V difference / V0: {figures['v_difference']:.3g}; phase difference "
                     f"{figures['phase_difference_deg']:.3g} deg; T difference "
                     f"{figures['transit_time_factor_difference']:.3g}")
    else:
        lines.append("no frequency (give --frequency): no v = c voltage")
    lines.append(f"threshold: {limit:g} (relative, V0 and V)")
    return lines


def _table_physics_lines(figures, limit):
    stated = figures["stated_mhz"]
    lines = [f"Ampere's law (curl H = eps0 w E) over {figures['nodes']} interior nodes: "
             f"{figures['ampere_mhz']:.6g} MHz"]
    if stated:
        lines.append(f"stated: {stated:.6g} MHz, difference {figures['difference']:+.3g}")
        lines.append(f"threshold: {limit:g} (relative)")
    else:
        low, high = PLAUSIBLE_FREQUENCY_MHZ
        lines.append(f"no stated frequency (give --frequency): judged only against "
                     f"{low:g} MHz to {high / 1e3:g} GHz")
    if figures["suspected_unit"]:
        lines.append(f"suspected unit fault: {figures['suspected_unit']}")
    lines.append(f"not judged: Faraday's law (curl E = mu0 w H): {figures['faraday_mhz']:.6g} MHz")
    divergence = figures.get("divergence")
    if divergence:
        lines.append(f"not judged: |div E| x spacing / largest |E|: largest "
                     f"{divergence['largest']:.3g} at r = {divergence['r_cm']:.4g} cm, "
                     f"z = {divergence['z_cm']:.5g} cm; rms {divergence['rms']:.3g}")
    return lines


def _map_reference(table):
    """The table's own frequency, or the stated one when the table has too few nodes."""
    own = table["ampere_mhz"]
    return own if math.isfinite(own) else table["stated_mhz"]


def _map_physics_lines(figures, limit, table_mhz):
    ratio = figures["ampere_mhz"] / table_mhz - 1 if table_mhz else math.nan
    divergence = figures["divergence"]
    return [
        f"Ampere's law (curl B = eps0 w E) over {figures['points']} interior points "
        f"({figures['left_out']} left out: not interpolated or on the border): "
        f"{figures['ampere_mhz']:.6g} MHz",
        (f"against the table's {table_mhz:.6g} MHz: difference {ratio:+.3g}" if table_mhz
         else "no frequency of the table to judge it against"),
        f"threshold: {limit:g} (relative)",
        f"not judged: |div E| x spacing / largest |E|: largest {divergence['largest']:.3g} at "
        f"{_at(divergence)}; rms {divergence['rms']:.3g}",
    ]


def format_report(report, map_name, table_name):
    """The report as the lines the command prints.

    Parameters
    ----------
    report : dict
        From ``build_report``.
    map_name, table_name : str

    Returns
    -------
    list of str
    """
    limits = report["thresholds"]
    table = report["table"]
    lines = [
        f"map {map_name}, table {table_name} ({table['kind']}, {table['nodes'][0]} x "
        f"{table['nodes'][1]} nodes in r x z, DR {table['dr_cm']:.5g} cm, DZ "
        f"{table['dz_cm']:.5g} cm), side {report['side']}, offset {report['offset_cm']:g} cm",
        f"EMAX {table['emax_mv_per_m']:.7g} MV/m, XAPER {report['xaper_cm']:.7g} cm",
    ]
    bodies = {
        "faithfulness": _faithfulness_lines(report["faithfulness"], limits["faithfulness"]),
        "resolution": _resolution_lines(report["resolution"], limits["resolution"]),
        "energy_gain": _energy_gain_lines(report["energy_gain"], limits["voltage"]),
        "table_physics": _table_physics_lines(report["table_physics"], limits["table_frequency"]),
        "map_physics": _map_physics_lines(report["map_physics"], limits["map_frequency"],
                                          _map_reference(report["table_physics"])),
    }
    for section in SECTIONS:
        lines += ["", TITLES[section]]
        lines += ["  " + line for line in bodies[section]]
        lines.append("  " + _verdict(report["findings"][section]))
    lines.append("")
    found = [text for section in SECTIONS for text in report["findings"][section]]
    lines.append(f"verdict: {report['verdict']}" + (": " + "; ".join(found) if found else ""))
    return lines
