"""The thresholds of the check, and the findings of a report against them."""

import math

from .maxwell import PLAUSIBLE_FREQUENCY_MHZ

THRESHOLDS = {
    "faithfulness": 1e-5,  # largest |map - table| in map units
    "resolution": 1e-2,  # rms of bilinear - cubic relative to EMAX (or the largest |H|)
    "voltage": 1e-3,  # relative difference of V0 (and of |V|, relative to V0), map vs table
    "table_frequency": 0.02,  # table's frequency against the stated one, relative
    "map_frequency": 0.05,  # map's frequency against the table's, relative
    # rms of the map read linearly between its points against the table's nodes, relative
    # to EMAX. Sound real tables give 1e-3 (an MEBT gap) to 8.4e-3 (a cell with a nose
    # cone, whose field bends near the metal edge); a coaxial quarter-wave resonator table,
    # whose field bends sharply at the inner conductor's corners, 8.6e-2.
    "tracker_view": 2e-2,
    # The v = c crest gain of map and table, of V0, and their crest phases where the
    # table's T is at least crest_phase_from_t.
    "gain_of_v0": 1e-3,
    "crest_phase_deg": 0.5,
    "crest_phase_from_t": 0.01,
}
SECTIONS = ("faithfulness", "resolution", "energy_gain", "table_physics", "map_physics",
            "tracker_view")
NO_FREQUENCY = {"what": "lengths", "why": "no frequency: give --frequency MHZ"}


def unverified_text(item):
    """``lengths not verified (no frequency: give --frequency MHZ)``."""
    return f"{item['what']} not verified ({item['why']})"


def matched_text(checked, matches):
    """``the map matches side 1, not -1``, and the like for the offset."""
    differ = [name for name in ("side", "offset_cm") if checked[name] != matches[name]]

    def told(values, name):
        return f"side {values['side']}" if name == "side" else f"offset {values['offset_cm']:g} cm"

    if differ == ["side"]:
        return f"the map matches side {matches['side']}, not {checked['side']}"
    if differ == ["offset_cm"]:
        return (f"the map matches offset {matches['offset_cm']:g} cm, not "
                f"{checked['offset_cm']:g} cm")
    return (f"the map matches {' and '.join(told(matches, n) for n in differ)}, not "
            f"{' and '.join(told(checked, n) for n in differ)}")


def _faithfulness_findings(report, limit):
    faithful = report["faithfulness"]
    e, b = faithful["e"]["largest"], faithful["b"]["largest"]
    parts = []
    if not e <= limit:
        parts.append(f"E of the map differs from the table's by {e:.3g}")
    if not b <= limit:
        parts.append(f"H by {b:.3g} of the largest |H|" if parts else
                     f"H of the map differs from the table's by {b:.3g} of the largest |H|")
    if not parts:
        return []
    text = " and ".join(parts)
    if faithful.get("matches"):
        checked = {"side": report["side"], "offset_cm": report["offset_cm"]}
        text += ": " + matched_text(checked, faithful["matches"])
    return [text]


def _table_findings(table, limit):
    frequency, stated = table["ampere_mhz"], table["stated_mhz"]
    suspects = table["suspected_unit"]
    unit = f" (suspect: {', or '.join(suspects)})" if suspects else ""
    if not math.isfinite(frequency):
        return ["the table has too few interior nodes off the axis to check Ampere's law by"]
    if stated:
        if not abs(table["difference"]) <= limit:
            return [f"the table's fields imply {frequency:.6g} MHz, not the stated "
                    f"{stated:.6g} MHz{unit}"]
    elif not PLAUSIBLE_FREQUENCY_MHZ[0] <= frequency <= PLAUSIBLE_FREQUENCY_MHZ[1]:
        return [f"the table's fields imply {frequency:.6g} MHz, outside 1 MHz to 100 GHz{unit}"]
    return []


def judge(report):
    """The findings of a report: one short text per fault beyond its threshold.

    Parameters
    ----------
    report : dict
        With the sections of ``SECTIONS`` and ``record`` (None without a record).

    Returns
    -------
    dict of str to list of str
        Findings by section, and ``record`` for a table that is not the one the record
        names (an empty list for each part found consistent).
    """
    limit = THRESHOLDS
    findings = {"record": []}
    record = report.get("record")
    if record and record["table_matches"] is False:
        findings["record"].append(
            "the table has changed since the map was made (its SHA-256 is not the record's)"
            if record["table_from_record"] else
            "the table is not the one the map was made from (its SHA-256 is not the record's)")
    findings["faithfulness"] = _faithfulness_findings(report, limit["faithfulness"])
    findings["resolution"] = []
    resolved = report["resolution"]
    if not resolved["rms"] <= limit["resolution"]:
        findings["resolution"].append(
            f"bilinear and cubic interpolation of the table differ by {resolved['rms']:.3g} (rms)")
    findings["energy_gain"] = []
    gain = report["energy_gain"]
    if not abs(gain["v0_difference"]) <= limit["voltage"]:
        findings["energy_gain"].append(f"V0 of map and table differ by {gain['v0_difference']:.3g}")
    light = gain.get("speed_of_light")
    if light:
        if not abs(light["gain_difference_of_v0"]) <= limit["gain_of_v0"]:
            findings["energy_gain"].append(
                f"v = c: the crest gain of map and table differ by "
                f"{light['gain_difference_of_v0']:.3g} of |q| V0")
        if light["table_t"] >= limit["crest_phase_from_t"] and \
                not abs(light["crest_phase_difference_deg"]) <= limit["crest_phase_deg"]:
            findings["energy_gain"].append(
                f"v = c: the crest phases of map and table differ by "
                f"{light['crest_phase_difference_deg']:.3g} deg (a map made with the other side "
                f"gives this)")
    table = report["table_physics"]
    findings["table_physics"] = _table_findings(table, limit["table_frequency"])
    findings["map_physics"] = []
    mapped = report["map_physics"]
    # Without a figure of the table's own, the map is judged against the stated frequency.
    frequency, stated = table["ampere_mhz"], table["stated_mhz"]
    reference = frequency if math.isfinite(frequency) else stated
    whose = "the table's" if math.isfinite(frequency) else "the stated"
    if reference:
        ratio = mapped["ampere_mhz"] / reference
        if not abs(ratio - 1) <= limit["map_frequency"]:
            findings["map_physics"].append(
                f"the map's fields imply {mapped['ampere_mhz']:.6g} MHz, {whose} "
                f"{reference:.6g} MHz")
    findings["tracker_view"] = []
    seen = report["tracker_view"]
    if seen["beam_nodes"] and not seen["rms_beam"] <= limit["tracker_view"]:
        findings["tracker_view"].append(
            f"the map read between its points differs from the table's nodes in the beam "
            f"region by {seen['rms_beam']:.3g} of EMAX (rms)")
    return findings


def not_verified(stated_mhz):
    """What the check could not verify: without a frequency, the lengths.

    Maxwell's equations hold in any unit of length: a table ten times too long implies a
    frequency ten times lower, which is as plausible a cavity. Only a frequency stated
    apart from the lengths tells them.
    """
    return [] if stated_mhz else [dict(NO_FREQUENCY)]
