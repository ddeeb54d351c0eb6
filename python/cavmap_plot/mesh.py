"""Where the points of a map lie, laid out the way the conversion lays them out."""

from dataclasses import dataclass

import numpy as np

from .mapfile import MAP_COLUMNS, MAP_PLANES, MAP_ROWS

APERTURE_FRACTION = np.float32(0.95)


def xaper_from_r_max(r_max):
    """Transverse half-width of the map: 0.95 of the table's r maximum, in single precision.

    Parameters
    ----------
    r_max : float
        r of the table's last radial grid line (cm).

    Returns
    -------
    numpy.float32
        XAPER (cm), the value the conversion reports for the CCELL card.
    """
    return np.float32(r_max) * APERTURE_FRACTION


def _steps(origin, step, count):
    # step * index + origin rounded once to single precision, as a fused multiply-add does:
    # the product of a float and an index below 100 and its sum with a float of similar
    # size are exact in double precision, so only the final rounding remains.
    index = np.arange(count, dtype=np.float64)
    return (np.float64(step) * index + np.float64(origin)).astype(np.float32)


def plane_numbers(side):
    """Plane numbers (1 at z minimum, 99 at z maximum) in the order of the map file.

    Parameters
    ----------
    side : {-1, 1}
        -1 for the downstream half (planes written from z minimum up), 1 for the upstream
        half (planes written from z maximum down).

    Returns
    -------
    numpy.ndarray
        int array of shape (99,).
    """
    if side not in (-1, 1):
        raise ValueError(f"side must be 1 or -1, not {side}")
    numbers = np.arange(1, MAP_PLANES + 1)
    return numbers if side == -1 else numbers[::-1]


def mesh_coordinates(xaper, z_length, side=-1, offset=0.0, z_min=0.0):
    """Coordinates of the map's columns, rows and planes in cm, in file order.

    Parameters
    ----------
    xaper : float
        Transverse half-width of the map (cm), see ``xaper_from_r_max``.
    z_length : float
        Length of the mapped region, z maximum - z minimum of the table (cm).
    side : {-1, 1}, optional
        The half of the cavity the map was made for; it fixes the order of the planes.
    offset : float, optional
        The dipole offset of the field in y (cm) typed for the conversion.
    z_min : float, optional
        z of the first plane in the table's own coordinates (cm); 0 gives the map's own
        coordinates, from 0 to ``z_length``.

    Returns
    -------
    x : numpy.ndarray
        float32, shape (39,): x of each column.
    y : numpy.ndarray
        float32, shape (39,): y of each row, in the frame of the field, whose axis is at
        x = y = 0; the offset moves the rows, from -xaper + offset up.
    z : numpy.ndarray
        float32, shape (99,): z of each plane of the file, in the side's order.
    """
    xaper = np.float32(xaper)
    width = xaper + xaper
    step = width / np.float32(MAP_COLUMNS - 1)
    z_step = np.float32(z_length) / np.float32(MAP_PLANES - 1)
    return _coordinates(-xaper, step, (-xaper) + np.float32(offset), z_min, z_step, side)


def _coordinates(x_first, step, y_first, z_first, z_step, side):
    x = _steps(np.float32(x_first), np.float32(step), MAP_COLUMNS)
    y = _steps(np.float32(y_first), np.float32(step), MAP_ROWS)
    z_by_plane = _steps(np.float32(z_first), np.float32(z_step), MAP_PLANES)
    return x, y, z_by_plane[plane_numbers(side) - 1]


def record_coordinates(record, side=None, offset=None):
    """Coordinates of the map's columns, rows and planes from the map's record.

    The record gives the first point and the step of each axis as the conversion computed
    them, so the points are the conversion's without the table.

    Parameters
    ----------
    record : MapRecord
    side : {-1, 1}, optional
        The half, when another than the record's is wanted.
    offset : float, optional
        The dipole offset (cm), when another than the record's is wanted.

    Returns
    -------
    x, y, z : numpy.ndarray
        As from ``mesh_coordinates``, z in the table's own coordinates.

    Raises
    ------
    ValueError
        The record's mesh holds a value that is not finite.
    """
    x_first, _, step = record.mesh_x
    y_first = record.mesh_y[0]
    z_first, _, z_step = record.mesh_z
    if None in (x_first, step, y_first, z_first, z_step):
        raise ValueError("the record's mesh holds a value that is not finite")
    if offset is not None:
        y_first = np.float32(x_first) + np.float32(offset)  # (-XAPER) + offset, as converted
    return _coordinates(x_first, step, y_first, z_first, z_step,
                        record.side if side is None else side)


def nearest_axis(x, y):
    """Row and column of the mesh line closest to the axis (x = y = 0).

    Parameters
    ----------
    x, y : numpy.ndarray
        Column and row coordinates from ``mesh_coordinates``.

    Returns
    -------
    tuple of int
        (row, column) indices into a map array.
    """
    return int(np.argmin(np.abs(y))), int(np.argmin(np.abs(x)))


@dataclass
class MapAxes:
    """Where the map's columns, rows and planes lie, and in what unit.

    Attributes
    ----------
    x, y : numpy.ndarray
        shape (39,): column and row positions.
    z : numpy.ndarray
        shape (99,): plane positions in file order.
    axis : tuple of int
        (row, column) of the mesh line nearest the axis.
    unit : str or None
        "cm", or None when the positions are mesh indices.
    """

    x: np.ndarray
    y: np.ndarray
    z: np.ndarray
    axis: tuple
    unit: str = None

    def label(self, name, index_name):
        """Axis label: the coordinate with its unit, or the index it stands for."""
        return f"{name} ({self.unit})" if self.unit else f"{index_name} (mesh index)"

    def at(self, name, index_name, value, index):
        """Where a mesh line lies: ``y = 0.3 cm``, or ``row 19`` for mesh indices."""
        if not self.unit:
            return f"{index_name} {index}"
        value = 0.0 if abs(value) < 1e-6 else value  # a few 1e-8 off the axis is on it
        return f"{name} = {value:.4g} {self.unit}"
