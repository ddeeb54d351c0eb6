"""The thresholds of the check, and the findings of a report against them."""

import math

from .maxwell import PLAUSIBLE_FREQUENCY_MHZ

THRESHOLDS = {
    "faithfulness": 1e-5,  # largest |map - table| in map units
    "resolution": 1e-2,  # rms of bilinear - cubic relative to EMAX (or the largest |H|)
    "voltage": 1e-3,  # relative difference of V0 (and of |V|, relative to V0), map vs table
    "table_frequency": 0.02,  # table's frequency against the stated one, relative
    "map_frequency": 0.05,  # map's frequency against the table's, relative
    # rms in the beam region of the map read linearly between its points against the
    # table's nodes, relative to EMAX (the program's comment gives the real tables' figures).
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


def _faithfulness_codes(report, limit):
    faithful = report["faithfulness"]
    e, b = faithful["e"]["largest"], faithful["b"]["largest"]
    differs = (not e <= limit, not b <= limit)
    return {(True, True): ["faithfulness.e_and_h"], (True, False): ["faithfulness.e"],
            (False, True): ["faithfulness.h"], (False, False): []}[differs]


def _table_codes(table, limit):
    frequency, stated = table["ampere_mhz"], table["stated_mhz"]
    if not math.isfinite(frequency):
        return ["table_physics.too_few_nodes"]
    if stated:
        if not abs(table["difference"]) <= limit:
            return ["table_physics.frequency"]
    elif not PLAUSIBLE_FREQUENCY_MHZ[0] <= frequency <= PLAUSIBLE_FREQUENCY_MHZ[1]:
        return ["table_physics.implausible_frequency"]
    return []


def judge(report):
    """The findings of a report: the code of each fault beyond its threshold.

    The codes are the program's ``finding_codes``; the figures behind them are compared
    with the program's apart.

    Parameters
    ----------
    report : dict
        With the sections of ``SECTIONS`` and ``record`` (None without a record).

    Returns
    -------
    dict of str to list of str
        Finding codes by section, and ``record`` for a table that is not the one the
        record names (an empty list for each part found consistent).
    """
    limit = THRESHOLDS
    codes = {"record": []}
    record = report.get("record")
    if record and record["table_matches"] is False:
        codes["record"].append("record.table_changed" if record["table_from_record"]
                               else "record.table_not_the_records")
    codes["faithfulness"] = _faithfulness_codes(report, limit["faithfulness"])
    codes["resolution"] = ([] if report["resolution"]["rms"] <= limit["resolution"]
                           else ["resolution.rms"])
    codes["energy_gain"] = []
    gain = report["energy_gain"]
    if not abs(gain["v0_difference"]) <= limit["voltage"]:
        codes["energy_gain"].append("energy_gain.v0")
    light = gain.get("speed_of_light")
    if light:
        if not abs(light["gain_difference_of_v0"]) <= limit["gain_of_v0"]:
            codes["energy_gain"].append("energy_gain.crest_gain")
        if light["table_t"] >= limit["crest_phase_from_t"] and \
                not abs(light["crest_phase_difference_deg"]) <= limit["crest_phase_deg"]:
            codes["energy_gain"].append("energy_gain.crest_phase")
    table = report["table_physics"]
    codes["table_physics"] = _table_codes(table, limit["table_frequency"])
    codes["map_physics"] = []
    mapped = report["map_physics"]
    # Without a figure of the table's own, the map is judged against the stated frequency.
    frequency, stated = table["ampere_mhz"], table["stated_mhz"]
    reference = frequency if math.isfinite(frequency) else stated
    if reference and not abs(mapped["ampere_mhz"] / reference - 1) <= limit["map_frequency"]:
        codes["map_physics"].append("map_physics.frequency")
    seen = report["tracker_view"]
    codes["tracker_view"] = (["tracker_view.rms_beam"] if seen["beam_nodes"] and
                             not seen["rms_beam"] <= limit["tracker_view"] else [])
    return codes


def not_verified(stated_mhz):
    """What the check could not verify: without a frequency, the lengths.

    Maxwell's equations hold in any unit of length: a table ten times too long implies a
    frequency ten times lower, which is as plausible a cavity. Only a frequency stated
    apart from the lengths tells them.
    """
    return [] if stated_mhz else [dict(NO_FREQUENCY)]
