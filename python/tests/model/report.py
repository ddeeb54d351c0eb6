"""The verification report of a map against its table: the figures and their printed form."""

import math
from pathlib import Path

from .axis_voltage import crest_at_speed_of_light, energy_gain
from .conversion_rules import expected_map, map_mesh
from .driving import driving
from .faithfulness import faithful, faithfulness, matching_setting, resolution
from .maxwell import PLAUSIBLE_FREQUENCY_MHZ, map_physics, table_physics
from .record_identity import record_identity
from .tracker_view import tracker_view
from .verdict import SECTIONS, THRESHOLDS, judge, not_verified, unverified_text

TITLES = {
    "faithfulness": "1. faithfulness: map against the conversion's interpolation of the table",
    "resolution": "2. resolution: bilinear against cubic interpolation of the table",
    "energy_gain": "3. energy gain on the axis",
    "table_physics": "4. the table's own physics",
    "map_physics": "5. the map's own physics",
    "tracker_view": "6. the map as the tracker sees it: read linearly between its points, "
                    "against the table's nodes",
    "driving": "7. how to drive the map",
}
NOT_JUDGED_DIVERGENCE = ("shown, not judged: it falls with the spacing and has no level that "
                         "marks a fault")


def build_report(field, grid, side=-1, offset=0.0, frequency_mhz=None, record=None,
                 table_path=None):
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
    record : MapRecord, optional
        The map's record, from ``read_record``: the mesh starts from the one it holds.
    table_path : str or os.PathLike, optional
        The table's file: with a record, its SHA-256 is compared with the record's.

    Returns
    -------
    dict
        The sections of ``SECTIONS``, ``driving``, ``record``, ``thresholds``, ``finding_codes``
        (by section), ``not_verified`` (what could not be verified, and why) and
        ``verdict`` ("consistent" or "N findings").
    """
    stated = frequency_mhz or grid.frequency
    mesh = map_mesh(grid, side, offset, record)
    identity = None
    if record is not None and table_path is not None:
        identity = record_identity(record, table_path,
                                   Path(table_path).resolve() == record.table_path.resolve())
    faithful_figures = faithfulness(field, expected_map(grid, mesh), mesh)
    if not faithful(faithful_figures, THRESHOLDS["faithfulness"]):
        faithful_figures["matches"] = matching_setting(field, grid, mesh,
                                                       THRESHOLDS["faithfulness"])
    gain = energy_gain(field, grid, mesh, stated)
    # The particle is tracked at the stated frequency, else at the one the table's fields
    # imply where that is plausible.
    own = table_physics(grid, stated)
    tracked_at = stated
    if not tracked_at and math.isfinite(own["ampere_mhz"]) and \
            PLAUSIBLE_FREQUENCY_MHZ[0] <= own["ampere_mhz"] <= PLAUSIBLE_FREQUENCY_MHZ[1]:
        tracked_at = own["ampere_mhz"]
    if tracked_at:
        gain["speed_of_light"] = crest_at_speed_of_light(field, grid, mesh, tracked_at)
        tracked = energy_gain(field, grid, mesh, tracked_at)
        gain["speed_of_light"]["gain_difference_of_v0"] = tracked["v_difference"]
        gain["speed_of_light"]["table_t"] = tracked["table"]["transit_time_factor"]
    report = {
        "table": {"kind": grid.kind, "emax_mv_per_m": float(grid.EMAX),
                  "nodes": [int(n) for n in grid.EZ.shape], "dr_cm": float(grid.DR),
                  "dz_cm": float(grid.DZ), "stated_frequency_mhz": grid.frequency},
        "side": side, "offset_cm": offset, "xaper_cm": float(mesh.xaper),
        "record": identity,
        "thresholds": dict(THRESHOLDS),
        "faithfulness": faithful_figures,
        "resolution": resolution(grid, mesh),
        "energy_gain": gain,
        "table_physics": table_physics(grid, stated),
        "map_physics": map_physics(field, mesh),
        "tracker_view": tracker_view(field, grid, mesh),
        "driving": driving(grid, mesh, gain),
    }
    codes = judge(report)
    report["finding_codes"] = codes
    report["not_verified"] = not_verified(stated)
    count = sum(len(found) for found in codes.values())
    report["verdict"] = ("consistent" if count == 0
                         else f"{count} finding" + ("s" if count > 1 else ""))
    return report


def _at(where):
    return (f"plane {where['plane']}, row {where['row']}, column {where['column']} "
            f"(r = {where['r_cm']:.4g} cm, z = {where['z_cm']:.5g} cm)")


def _verdict(found, unverified=()):
    if found:
        return "verdict: " + "; ".join(found)
    return "verdict: " + ", ".join(["consistent"] + [unverified_text(item) for item in unverified])


def _record_line(record):
    if record is None:
        return "record: none beside the map (a map of an older cavmap, or renamed)"
    state = {True: "the table's SHA-256 is the record's",
             False: "the table's SHA-256 is NOT the record's",
             None: "the record holds no SHA-256 of the table: not compared"}[record["table_matches"]]
    return f"record: {record['file']} ({record['program']}): {state}"


def _faithfulness_lines(figures, limit):
    e, b = figures["e"], figures["b"]
    lines = [
        f"points within XAPER: {figures['points']}",
        f"largest |E difference|: {e['largest']:.3g} of EMAX ({e['component']} {e['map']:.7g} "
        f"against {e['table']:.7g}), at {_at(e)}",
        f"largest |B difference|: {b['largest']:.3g} of the largest |B| "
        f"({b['largest_b']:.6g} (A/m)/(MV/m)) ({b['component']}), at {_at(b)}",
        f"threshold: {limit:g}",
    ]
    if "matches" in figures:
        match = figures["matches"]
        lines.append("the map matches neither side with this offset or none" if match is None
                     else f"the map matches side {match['side']}, offset {match['offset_cm']:g} cm")
    return lines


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
                     f"{low:g} MHz to {high / 1e3:g} GHz, which a wrong unit of length "
                     "does not leave")
    if figures["suspected_unit"]:
        lines.append(f"suspected fault: {', or '.join(figures['suspected_unit'])}")
    divergence = figures.get("divergence")
    if divergence:
        lines.append(f"|div E| x spacing / largest |E| over {divergence['nodes']} nodes off metal "
                     f"walls: largest {divergence['largest']:.3g} at r = "
                     f"{divergence['r_cm']:.4g} cm, z = {divergence['z_cm']:.5g} cm; rms "
                     f"{divergence['rms']:.3g} ({NOT_JUDGED_DIVERGENCE})")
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
        f"|div E| x spacing / largest |E| over {divergence['points']} points off metal walls: "
        f"largest {divergence['largest']:.3g} at {_at(divergence)}; rms "
        f"{divergence['rms']:.3g} ({NOT_JUDGED_DIVERGENCE})",
    ]


def _tracker_view_lines(figures, limit):
    lines = [f"nodes compared: {figures['nodes']}, each from {figures['azimuths']} azimuths "
             f"({figures['without_field']} without field left out"
             + (f"; {figures['outside']} places (node and azimuth) beyond the rows, which "
                "the offset moves" if figures["outside"] else "") + ")",
             f"root mean square: {figures['rms']:.3g} of EMAX (H as Z0 H)"]
    largest = figures["largest"]
    if largest:
        where = ", the last plane, where the map holds node values along r" \
            if largest["last_plane"] else ""
        lines.append(
            f"largest difference: {largest['largest']:.3g} of EMAX, {largest['component']} at "
            f"r = {largest['r_cm']:.4g} cm, z = {largest['z_cm']:.5g} cm, azimuth "
            f"{largest['azimuth_deg']:g} deg{where} (map {largest['map']:.4g}, table "
            f"{largest['table']:.4g})")
    axis = figures["axis"]
    if axis:
        lines.append(f"on the axis: largest Ez difference {axis['largest']:.3g} of EMAX at "
                     f"z = {axis['z_cm']:.5g} cm (map {axis['map']:.4g}, table "
                     f"{axis['table']:.4g})")
    lines.append(f"threshold: {limit:g} (root mean square)")
    return lines


def _driving_lines(figures):
    unit = figures["e_unit"]
    lines = [
        f"EMAX = {figures['emax']:.7g} {unit}: the map holds the fields divided by it, so "
        f"amplitude {figures['emax']:.7g} {unit} gives the solver's own field",
        f"length along z: {figures['length_cm']:.7g} cm",
        f"V0 = {figures['v0_mv']:.7g} MV on the line nearest the axis; E0 = V0 / length = "
        f"{figures['e0_mv_per_m']:.7g} MV/m",
    ]
    if figures["frequency_mhz"]:
        lines.append(f"at {figures['frequency_mhz']:.7g} MHz, v = c: T = "
                     f"{figures['transit_time_factor']:.6f}, phase {figures['phase_deg']:.3f} deg, "
                     f"V = T V0 = {figures['v_mv']:.7g} MV")
    else:
        lines.append("no frequency (give --frequency): no T and no phase")
    if figures["amplitude_per_v0"] is not None:
        lines += [
            f"EMAX / E0 = {figures['emax_over_e0']:.6g}",
            f"amplitude for a wanted V0: {figures['amplitude_per_v0']:.6g} x V0 ({unit} per MV)",
            f"amplitude for a wanted E0: {figures['amplitude_per_e0']:.6g} x E0",
        ]
    else:
        lines.append("no field on the line nearest the axis: V0 is 0, no amplitude follows from it")
    ccell = figures["ccell"]
    lines.append(f"CCELL: XAPER = {ccell['xaper_cm']:.9g} cm, YAPER = {ccell['yaper_cm']:.9g} cm, "
                 f"SYM = {ccell['sym']}")
    return lines


def format_report(report, map_name, table_name, settings_line=None):
    """The report in the lines the command prints, its findings named by their codes.

    Parameters
    ----------
    report : dict
        From ``build_report``.
    map_name, table_name : str
    settings_line : str, optional
        The first line: where the table, side, offset and frequency came from.

    Returns
    -------
    list of str
    """
    limits = report["thresholds"]
    table = report["table"]
    lines = [settings_line] if settings_line else []
    lines += [
        f"map {map_name}, table {table_name} ({table['kind']}, {table['nodes'][0]} x "
        f"{table['nodes'][1]} nodes in r x z, DR {table['dr_cm']:.5g} cm, DZ "
        f"{table['dz_cm']:.5g} cm), side {report['side']}, offset {report['offset_cm']:g} cm",
        f"EMAX {table['emax_mv_per_m']:.7g} MV/m, XAPER {report['xaper_cm']:.7g} cm",
        _record_line(report["record"]),
    ]
    bodies = {
        "faithfulness": _faithfulness_lines(report["faithfulness"], limits["faithfulness"]),
        "resolution": _resolution_lines(report["resolution"], limits["resolution"]),
        "energy_gain": _energy_gain_lines(report["energy_gain"], limits["voltage"]),
        "table_physics": _table_physics_lines(report["table_physics"], limits["table_frequency"]),
        "map_physics": _map_physics_lines(report["map_physics"], limits["map_frequency"],
                                          _map_reference(report["table_physics"])),
        "tracker_view": _tracker_view_lines(report["tracker_view"], limits["tracker_view"]),
    }
    unverified = report["not_verified"]
    for section in SECTIONS:
        lines += ["", TITLES[section]]
        lines += ["  " + line for line in bodies[section]]
        lines.append("  " + _verdict(report["finding_codes"][section],
                                     unverified if section == "table_physics" else ()))
    lines += ["", TITLES["driving"]]
    lines += ["  " + line for line in _driving_lines(report["driving"])]
    lines.append("")
    found = [code for section in ("record",) + SECTIONS for code in report["finding_codes"][section]]
    tail = [unverified_text(item) for item in unverified]
    if found:
        lines.append(f"verdict: {report['verdict']}: " + "; ".join(found + tail))
    else:
        lines.append("verdict: " + ", ".join(["consistent"] + tail))
    return lines
