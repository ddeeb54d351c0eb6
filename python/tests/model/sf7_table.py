"""SF7 rectangle tables (OUTSF7.TXT): corners and increments, then rows of Z R Ez Er |E| H."""

import re
from decimal import Decimal, InvalidOperation

from .shy_table import COLUMN_HEADING
from .table_text import TableFormatError, numbers_in, on_axis

RECTANGLE_LINE = "Electromagnetic fields for a rectangular area with corners at:"
SEARCH_LINES = 1000
_NUMBER = r"\s*([^,()\s]+)\s*"
_CORNER = {
    "min": re.compile(r"\(\s*Zmin\s*,\s*Rmin\s*\)\s*=\s*\(" + _NUMBER + "," + _NUMBER + r"\)"),
    "max": re.compile(r"\(\s*Zmax\s*,\s*Rmax\s*\)\s*=\s*\(" + _NUMBER + "," + _NUMBER + r"\)"),
}
_INCREMENTS = re.compile(r"Z and R increments:\s*(\d+)\s+(\d+)\s*$")
LENGTH_UNITS = {"(cm)": 0, "(mm)": -1}  # decimal exponent that turns the length into cm


def rectangle_line(lines):
    """Index of the SF7 rectangle line, or None when the file is not an SF7 table."""
    for index, raw in enumerate(lines[:SEARCH_LINES]):
        if raw[:20] == COLUMN_HEADING:
            return None
        if raw.strip() == RECTANGLE_LINE:
            return index
    return None


def _length(text, shift, what):
    # Moving the decimal point and converting once keeps mm and cm tables to the same bits.
    try:
        return float(Decimal(text.replace("D", "E").replace("d", "e")).scaleb(shift))
    except InvalidOperation:
        raise TableFormatError(f"SF7 table: {what} {text!r} is not a number") from None


def _header_line(lines, index, pattern, what):
    line = lines[index].strip() if index < len(lines) else ""
    match = pattern.fullmatch(line) or pattern.match(line)
    if not match:
        raise TableFormatError(f"SF7 table: line {index + 1} should give {what}")
    return match.groups()


def _heading(lines, start):
    """Index of the column heading: the first line from ``start`` whose first word is Z."""
    for index in range(start, len(lines)):
        words = lines[index].split()
        if words and words[0] == "Z":
            if words[2:4] != ["Ez", "Er"] or "H" not in words[4:]:
                raise TableFormatError(
                    "SF7 table of another kind: only RF tables with Ez, Er and H convert"
                )
            return index
    raise TableFormatError("SF7 table without its column heading Z R Ez Er |E| H")


def sf7_header(lines, rectangle):
    """Bounds, increment counts and column heading of an SF7 table.

    Parameters
    ----------
    lines : list of str
        The file's lines.
    rectangle : int
        Index of the rectangle line, from ``rectangle_line``.

    Returns
    -------
    bounds : tuple of float
        z_min, z_max, r_min, r_max in cm, whatever the table's unit.
    nz, nr : int
        The Z and R increment counts: the table has (nz + 1) * (nr + 1) rows.
    heading : int
        Index of the column heading line; the rows begin two lines below it.

    Raises
    ------
    TableFormatError
        A malformed header, a unit other than cm or mm, a zero range.
    """
    corner_min = _header_line(lines, rectangle + 1, _CORNER["min"], "(Zmin,Rmin) = (z,r)")
    corner_max = _header_line(lines, rectangle + 2, _CORNER["max"], "(Zmax,Rmax) = (z,r)")
    nz, nr = (int(n) for n in _header_line(lines, rectangle + 3, _INCREMENTS, "the increments"))
    if nz < 1 or nr < 1:
        raise TableFormatError("SF7 table: an increment count below 1")
    heading = _heading(lines, rectangle + 4)
    units = lines[heading + 1].split() if heading + 1 < len(lines) else []
    unit = units[0] if units else "nothing"
    if unit not in LENGTH_UNITS:
        raise TableFormatError(f"SF7 table: lengths in {unit}, not (cm) or (mm)")
    shift = LENGTH_UNITS[unit]
    z_min, r_min = (_length(text, shift, "corner") for text in corner_min)
    z_max, r_max = (_length(text, shift, "corner") for text in corner_max)
    if z_max == z_min or r_max == r_min:
        raise TableFormatError("SF7 table: a zero range between its corners")
    return (z_min, z_max, r_min, r_max), nz, nr, heading


def read_sf7(lines, rectangle):
    """Geometry and on-axis field of an SF7 table.

    Parameters
    ----------
    lines : list of str
        The file's lines.
    rectangle : int
        Index of the rectangle line, from ``rectangle_line``.

    Returns
    -------
    FieldTable
        Lengths in cm whatever the table's unit.

    Raises
    ------
    TableFormatError
        A malformed header, a unit other than cm or mm, too few rows, a bad row.
    """
    (z_min, z_max, r_min, r_max), nz, nr, heading = sf7_header(lines, rectangle)
    # Rows run z fastest: the first nz + 1 rows are the nodes of the first radial line.
    axis_ez = []
    for index in range(heading + 2, heading + 2 + nz + 1):
        words = numbers_in(lines[index]) if index < len(lines) else []
        if len(words) < 6:
            raise TableFormatError(f"SF7 table: row {index - heading - 1} has too few values")
        try:
            axis_ez.append(float(words[2]))
        except ValueError:
            raise TableFormatError(f"SF7 table: row {index - heading - 1} is not numbers") from None
    step = (z_max - z_min) / nz
    axis_z = [z_min + k * step for k in range(nz + 1)]
    return on_axis(axis_z, axis_ez, "SF7", (z_min, z_max, r_min, r_max))
