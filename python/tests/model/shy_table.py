"""SHY field tables: numbered header parameters, a column heading, two lines per node."""

import numpy as np

from .table_text import TableFormatError, numbers_in, on_axis

COLUMN_HEADING = "   K   L        H-PH"
HEADER_LINE_LIMIT = 1000
LINES_AFTER_HEADING = 3
GRID_PARAMETERS = (42, 43, 44, 45, 54, 55, 56, 57)
VALUES_PER_RECORD = 9
SPACING_RECORDS = 1000
# A coordinate less than a tenth of a spacing below a grid line lies on that line.
LINE_TOLERANCE = 0.1


def _parameter(line, line_number):
    """(number, value) of a header parameter line, or None for any other line."""
    if len(line) < 5 or line[4] != "(":
        return None
    digits = line[5:8].replace(" ", "")
    try:
        number = int(digits) if digits else 0
        words = numbers_in(line[12:22])
        value = float(words[0]) if "E" in line[12:22] else int(words[0])
    except (ValueError, IndexError):
        if digits in ("", "0", "+0", "-0"):
            return None
        raise TableFormatError(f"line {line_number}: unreadable header parameter") from None
    return (number, np.float32(value)) if number else None


def scan_header(lines):
    """Header parameters and the index of the first node line.

    Returns
    -------
    parameters : dict of int to numpy.float32
    first_record_line : int or None
        None when no column heading was met in the first 1000 lines.
    """
    parameters = {}
    for index, raw in enumerate(lines[:HEADER_LINE_LIMIT]):
        line = raw.rstrip("\r\n")[:80]
        found = _parameter(line, index + 1)
        if found:
            parameters[found[0]] = found[1]
        elif line[:20] == COLUMN_HEADING:
            return parameters, index + 1 + LINES_AFTER_HEADING
    return parameters, None


def _records(lines, start, budget):
    """Yield the values of each node record: nine values, then one line passed over."""
    values, index = [], start
    while index < len(lines) and budget > 0:
        words = numbers_in(lines[index])
        index += 1
        if not words:
            continue
        try:
            values += [float(word) for word in words]
        except ValueError:
            raise TableFormatError(f"line {index}: not a node record") from None
        if len(values) >= VALUES_PER_RECORD:
            yield values[:VALUES_PER_RECORD]
            values, index, budget = [], index + 1, budget - 1


def _first_step(values):
    """The first non-zero difference between consecutive values, or 0."""
    for previous, current in zip(values, values[1:]):
        if current != previous:
            return current - previous
    return np.float32(0)


def shy_records(lines):
    """Header parameters, grid index bounds and node records of an SHY table.

    Parameters
    ----------
    lines : list of str
        The file's lines.

    Returns
    -------
    parameters : dict of int to numpy.float32
    index_bounds : tuple of int
        KMIN, KMAX, LMIN, LMAX (parameters 42 to 45).
    records : numpy.ndarray
        float32, shape (n, 9): the node records in the table's order, at most twice as
        many as the grid has nodes.

    Raises
    ------
    TableFormatError
        No column heading, a missing grid parameter, an unreadable record, no record.
    """
    parameters, start = scan_header(lines)
    if start is None:
        raise TableFormatError("not a field table cavmap reads (SHY, SF7 or T7)")
    for number in GRID_PARAMETERS:
        if number not in parameters:
            raise TableFormatError(f"header parameter {number} is missing")
    kmin, kmax, lmin, lmax = (int(parameters[n]) for n in (42, 43, 44, 45))
    budget = 2 * (lmax - lmin + 1) * (kmax - kmin + 1)
    records = np.array(list(_records(lines, start, budget)), np.float32)
    if records.size == 0:
        raise TableFormatError("no node records")
    return parameters, (kmin, kmax, lmin, lmax), records


def read_shy(lines):
    """Geometry and on-axis field of an SHY table.

    Parameters
    ----------
    lines : list of str
        The file's lines.

    Returns
    -------
    FieldTable

    Raises
    ------
    TableFormatError
        No column heading, a missing grid parameter, an unreadable record, no spacing.
    """
    parameters, _, records = shy_records(lines)
    z, r, ez = records[:, 3], records[:, 4], records[:, 5]
    dr = _first_step(r[:SPACING_RECORDS])
    if dr == 0:
        raise TableFormatError("no radial grid spacing: every node has the same r")
    # Grid line of each node, rounded as the conversion rounds it.
    tolerance = np.float32(LINE_TOLERANCE)
    line_offset = ((r - parameters[56]) / dr + tolerance).astype(np.float64)
    first_line = np.trunc(line_offset) == 0
    bounds = tuple(parameters[n] for n in (54, 55, 56, 57))
    return on_axis(z[first_line], ez[first_line], "SHY", bounds)
