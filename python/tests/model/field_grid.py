"""Every node of a field table, placed on the (r, z) grid the way the conversion places it."""

from dataclasses import dataclass

import numpy as np

from .field_table import read_recognised
from .sf7_table import sf7_header
from .shy_table import LINE_TOLERANCE, SPACING_RECORDS, shy_records
from .t7_table import VALUES_PER_ROW
from .table_text import TableFormatError, numbers_in, reference_amplitude


@dataclass
class TableGrid:
    """The field table as the conversion holds it: node planes, bounds, spacings, EMAX.

    Attributes
    ----------
    kind : str
        "SHY", "SF7" or "T7".
    KMIN, KMAX, LMIN, LMAX : int
        Grid index bounds of the table (z index K, r index L).
    ZMIN, ZMAX, RMIN, RMAX : numpy.float32
        Physical bounds (cm).
    DZ, DR : numpy.float32
        Grid spacings (cm), as the conversion finds them.
    ER, EZ, HPHI : numpy.ndarray
        float32, shape (LMAX - LMIN + 1, KMAX - KMIN + 1): the node values, indexed
        [L - LMIN, K - KMIN]; E in the table's unit (MV/m), H in A/m. A place no row reaches
        holds 0.
    EMAX : numpy.float32
        The on-axis EZ of largest magnitude on the first radial grid line, with its sign.
    frequency : float or None
        The frequency the table states (MHz): a T7 file's second line.
    """

    kind: str
    KMIN: int
    KMAX: int
    LMIN: int
    LMAX: int
    ZMIN: np.float32
    ZMAX: np.float32
    RMIN: np.float32
    RMAX: np.float32
    DZ: np.float32
    DR: np.float32
    ER: np.ndarray
    EZ: np.ndarray
    HPHI: np.ndarray
    EMAX: np.float32
    frequency: float = None

    def node_z(self):
        """z of each longitudinal grid line (cm), float64, shape (KMAX - KMIN + 1,)."""
        return np.float64(self.ZMIN) + np.arange(self.EZ.shape[1]) * np.float64(self.DZ)

    def node_r(self):
        """r of each radial grid line (cm), float64, shape (LMAX - LMIN + 1,)."""
        return np.float64(self.RMIN) + np.arange(self.EZ.shape[0]) * np.float64(self.DR)

    def carries_field(self):
        """bool, shape of the planes: the nodes where any of Er, Ez, H is not zero.

        A node without any field lies in metal (or outside the solved region).
        """
        return (self.ER != 0) | (self.EZ != 0) | (self.HPHI != 0)


def _rectangle_grid(kind, bounds, nz, nr, rows, frequency=None):
    """A grid from rows that run z fastest: row i is node K = 1 + i mod (nz + 1)."""
    z_min, z_max, r_min, r_max = (np.float32(value) for value in bounds)
    planes = rows.reshape(nr + 1, nz + 1, 3)
    ez, er, h = (np.ascontiguousarray(planes[..., n]) for n in range(3))
    return TableGrid(kind, 1, nz + 1, 1, nr + 1, z_min, z_max, r_min, r_max,
                     (z_max - z_min) / np.float32(nz), (r_max - r_min) / np.float32(nr),
                     er, ez, h, reference_amplitude(ez[0]), frequency)


def _sf7_grid(lines, rectangle):
    bounds, nz, nr, heading = sf7_header(lines, rectangle)
    columns = lines[heading].split()
    wanted = [columns.index("Ez"), columns.index("Er"), columns.index("H", 4)]
    total = (nz + 1) * (nr + 1)
    first = heading + 2
    if first + total > len(lines):
        raise TableFormatError(f"SF7 table ends after {max(len(lines) - first, 0)} of its "
                               f"{total} rows")
    rows = np.empty((total, 3), np.float32)
    for row in range(total):
        words = numbers_in(lines[first + row])
        if len(words) < len(columns):
            raise TableFormatError(f"SF7 table: row {row + 1} has too few values")
        try:
            rows[row] = [float(words[n]) for n in wanted]
        except ValueError:
            raise TableFormatError(f"SF7 table: row {row + 1} is not numbers") from None
    return _rectangle_grid("SF7", bounds, nz, nr, rows)


def _t7_grid(lines, header):
    z_min, z_max, nz, r_min, r_max, nr = header
    total = (nz + 1) * (nr + 1)
    rows = np.empty((total, 3), np.float32)
    index = 3
    # Each row starts on a new line and takes as many lines as its four values need.
    for row in range(total):
        values = []
        while len(values) < VALUES_PER_ROW:
            if index >= len(lines):
                raise TableFormatError(f"T7 file ends within row {row + 1}")
            try:
                values += [float(word) for word in numbers_in(lines[index])]
            except (TableFormatError, ValueError):
                raise TableFormatError(f"T7 file: row {row + 1} is not numbers") from None
            index += 1
        rows[row] = values[0], values[1], values[3]
    frequency = float(numbers_in(lines[1])[0])
    return _rectangle_grid("T7", (z_min, z_max, r_min, r_max), nz, nr, rows, frequency)


def _first_step(values):
    """The first non-zero difference between consecutive single-precision values, or 0."""
    steps = values[1:] - values[:-1]
    moved = np.flatnonzero(steps != 0)
    return steps[moved[0]] if moved.size else np.float32(0)


def _grid_position(coordinate, origin, spacing, first):
    """INT((coordinate - origin) / spacing + 0.1) + first, each step in single precision."""
    place = (coordinate - origin) / spacing + np.float32(LINE_TOLERANCE)
    return np.trunc(np.clip(place.astype(np.float64), -2.0**31, 2.0**31 - 1)).astype(np.int64) + first


def _shy_grid(lines):
    parameters, (kmin, kmax, lmin, lmax), records = shy_records(lines)
    if kmax < kmin or lmax < lmin:
        raise TableFormatError("no node records")
    h, z, r, ez, er = (records[:, n] for n in (2, 3, 4, 5, 6))
    dz = _first_step(z[:SPACING_RECORDS])
    dr = _first_step(r[:SPACING_RECORDS])
    if dz == 0 or dr == 0:
        raise TableFormatError("no grid spacing: every node has the same z or the same r")
    k = _grid_position(z, parameters[54], dz, kmin)
    l = _grid_position(r, parameters[56], dr, lmin)
    shape = (lmax - lmin + 1, kmax - kmin + 1)
    inside = (k >= kmin) & (k <= kmax) & (l >= lmin) & (l <= lmax)
    planes = []
    for values in (er, ez, h):
        plane = np.zeros(shape, np.float32)
        plane[l[inside] - lmin, k[inside] - kmin] = values[inside]  # a later row replaces
        planes.append(plane)
    er_plane, ez_plane, h_plane = planes
    z_min, z_max, r_min, r_max = (parameters[n] for n in (54, 55, 56, 57))
    return TableGrid("SHY", kmin, kmax, lmin, lmax, z_min, z_max, r_min, r_max, dz, dr,
                     er_plane, ez_plane, h_plane, reference_amplitude(ez[l == lmin]))


def read_field_grid(path):
    """Read every node of an SHY, SF7 or T7 table onto the conversion's (r, z) grid.

    Parameters
    ----------
    path : str or os.PathLike

    Returns
    -------
    TableGrid

    Raises
    ------
    TableFormatError
        The file is not a table cavmap reads, or is malformed.
    OSError
        The file cannot be opened or read.
    """
    return read_recognised(path, _t7_grid, _sf7_grid, _shy_grid)
