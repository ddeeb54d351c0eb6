"""Section 6 of the check: the thresholds, and the findings of a report against them."""

import math

from .maxwell import PLAUSIBLE_FREQUENCY_MHZ

THRESHOLDS = {
    "faithfulness": 1e-5,  # largest |map - table| in map units
    "resolution": 1e-2,  # rms of bilinear - cubic relative to EMAX (or the largest |H|)
    "voltage": 1e-3,  # relative difference of V0 (and of |V|, relative to V0), map vs table
    "table_frequency": 0.02,  # table's frequency against the stated one, relative
    "map_frequency": 0.05,  # map's frequency against the table's, relative
}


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
