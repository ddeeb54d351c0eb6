"""What the three field table readers share: the result, the error, the number syntax."""

import re
from dataclasses import dataclass

import numpy as np


class TableFormatError(ValueError):
    """The file is not a field table cavmap reads; the message says why in one line."""


@dataclass
class FieldTable:
    """Geometry and on-axis field of a field table, as the conversion takes them.

    Attributes
    ----------
    kind : str
        "SHY", "SF7" or "T7".
    z_min, z_max, r_min, r_max : numpy.float32
        Bounds of the table's grid (cm).
    axis_z : numpy.ndarray
        float64, shape (n,): z of the nodes on the first radial grid line (cm), increasing.
    axis_ez : numpy.ndarray
        float32, shape (n,): their longitudinal field divided by ``emax``.
    emax : numpy.float32
        The reference amplitude: the on-axis longitudinal field of largest magnitude, with
        its sign (the first one met on equal magnitudes).
    """

    kind: str
    z_min: np.float32
    z_max: np.float32
    r_min: np.float32
    r_max: np.float32
    axis_z: np.ndarray
    axis_ez: np.ndarray
    emax: np.float32


_SEPARATORS = re.compile(r"[\s,]+")


def numbers_in(line):
    """The number texts of a line: separated by blanks or commas, up to a "/" comment.

    Parameters
    ----------
    line : str

    Returns
    -------
    list of str
        The texts, with a D exponent turned into E.

    Raises
    ------
    TableFormatError
        Two commas in a row (a null value).
    """
    text = line.split("/", 1)[0]
    if re.search(r",\s*,", text):
        raise TableFormatError("a null value (two commas in a row)")
    return [word.replace("D", "E").replace("d", "e") for word in _SEPARATORS.split(text) if word]


def is_integer(text):
    """True for a plain integer text (no decimal point, no exponent)."""
    return re.fullmatch(r"[+-]?\d+", text) is not None


def reference_amplitude(axis_ez):
    """The on-axis longitudinal field of largest magnitude, with its sign.

    Parameters
    ----------
    axis_ez : sequence of float
        The longitudinal field of the nodes on the first radial grid line.

    Returns
    -------
    numpy.float32
        The first one met on equal magnitudes.

    Raises
    ------
    TableFormatError
        No node, or none with a non-zero longitudinal field.
    """
    values = np.asarray(axis_ez, dtype=np.float32)
    if values.size == 0 or not np.any(values):
        raise TableFormatError("no on-axis longitudinal field: the map cannot be normalised")
    return values[np.argmax(np.abs(values))]  # argmax takes the first of equal magnitudes


def on_axis(node_z, node_ez, kind, bounds):
    """Build a ``FieldTable`` from the on-axis nodes in the order the table gives them.

    Parameters
    ----------
    node_z, node_ez : sequence of float
        z (cm) and longitudinal field of the nodes on the first radial grid line.
    kind : str
        The table's format.
    bounds : tuple of float
        z_min, z_max, r_min, r_max (cm).

    Raises
    ------
    TableFormatError
        No node on the axis, or none with a non-zero longitudinal field.
    """
    z = np.asarray(node_z, dtype=np.float64)
    ez = np.asarray(node_ez, dtype=np.float32)
    emax = reference_amplitude(ez)
    order = np.argsort(z, kind="stable")
    z_min, z_max, r_min, r_max = (np.float32(value) for value in bounds)
    return FieldTable(kind, z_min, z_max, r_min, r_max, z[order], (ez / emax)[order], emax)
