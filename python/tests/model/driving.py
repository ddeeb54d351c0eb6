"""Section 7 of the check: how to drive the map in the tracker.

The map holds the fields divided by EMAX, so the tracker's amplitude is the field it makes:
amplitude EMAX gives the solver's own field, and any other level scales with it. A tracker
is set by the voltage it should give (V0 = ∫|Ez| dz on the axis) or by the average axial
field E0 = V0 / length; the figures here turn either into an amplitude.
"""

import numpy as np

PER_CM = 100.0  # cm per m


def driving(grid, mesh, gain, e_unit="MV/m"):
    """The figures that set the map's amplitude in a tracker.

    Parameters
    ----------
    grid : TableGrid
    mesh : MapMesh
    gain : dict
        From ``energy_gain``: V0 and, with a frequency, T and the phase along the map's line
        nearest the axis, which is what a tracker integrates.
    e_unit : str
        The unit the table's E is read in.

    Returns
    -------
    dict
        ``emax`` (signed) and ``e_unit``; ``length_cm``, the map's length along z; ``v0_mv``
        and ``e0_mv_per_m`` = V0 / length; ``emax_over_e0``; ``amplitude_per_v0``
        (EMAX / V0: the amplitude for a wanted V0 is this times V0, in MV/m per MV) and
        ``amplitude_per_e0`` (EMAX / E0); with a frequency ``frequency_mhz``,
        ``transit_time_factor``, ``phase_deg`` and ``v_mv``; ``ccell``, the CCELL entries.
    """
    emax = float(grid.EMAX)
    length_cm = float(np.float32(grid.ZMAX - grid.ZMIN))
    v0 = gain["map"]["v0_mv"]
    e0 = v0 / (length_cm / PER_CM) if length_cm else 0.0
    figures = {"emax": emax, "e_unit": e_unit, "length_cm": length_cm, "v0_mv": v0,
               "e0_mv_per_m": e0,
               "emax_over_e0": abs(emax) / e0 if e0 else None,
               "amplitude_per_v0": abs(emax) / v0 if v0 else None,
               "amplitude_per_e0": abs(emax) / e0 if e0 else None,
               "frequency_mhz": gain["frequency_mhz"]}
    if gain["frequency_mhz"]:
        figures.update(transit_time_factor=gain["map"]["transit_time_factor"],
                       phase_deg=gain["map"]["phase_deg"], v_mv=gain["map"]["v_mv"])
    figures["ccell"] = {"xaper_cm": float(mesh.xaper), "yaper_cm": float(mesh.xaper),
                        "sym": int(mesh.side)}
    return figures
