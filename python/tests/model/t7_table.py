"""T7 files: z range and count, frequency, r range and count, then rows of Ez Er |E| H."""

from .table_text import TableFormatError, is_integer, numbers_in, on_axis

VALUES_PER_ROW = 4


def _reals(words):
    try:
        return [float(word) for word in words]
    except ValueError:
        return None


def t7_header(lines):
    """(z_min, z_max, nz, r_min, r_max, nr) when the first three lines are a T7 header, else None.

    Line 1 holds two reals and an integer nz >= 1, line 2 one real (the frequency), line 3
    two reals and an integer nr >= 1, and nothing else.
    """
    if len(lines) < 3:
        return None
    try:
        first, second, third = (numbers_in(line) for line in lines[:3])
    except TableFormatError:
        return None
    if len(first) != 3 or len(second) != 1 or len(third) != 3:
        return None
    if not (is_integer(first[2]) and is_integer(third[2])):
        return None
    reals = _reals(first[:2] + second + third[:2])
    nz, nr = int(first[2]), int(third[2])
    if reals is None or nz < 1 or nr < 1:
        return None
    return reals[0], reals[1], nz, reals[3], reals[4], nr


def read_t7(lines, header):
    """Geometry and on-axis field of a T7 file.

    Parameters
    ----------
    lines : list of str
        The file's lines.
    header : tuple
        From ``t7_header``.

    Returns
    -------
    FieldTable

    Raises
    ------
    TableFormatError
        Too few rows, or a row that is not numbers.
    """
    z_min, z_max, nz, r_min, r_max, _ = header
    # Each row starts on a new line and takes as many lines as its four values need; the
    # rows run z fastest, so the first nz + 1 are the nodes of the first radial line.
    axis_ez, index = [], 3
    for row in range(1, nz + 2):
        values = []
        while len(values) < VALUES_PER_ROW:
            if index >= len(lines):
                raise TableFormatError(f"T7 file ends within row {row}")
            try:
                words = numbers_in(lines[index])
            except TableFormatError as fault:
                raise TableFormatError(f"T7 file: row {row}: {fault}") from None
            index += 1
            reals = _reals(words)
            if reals is None:
                raise TableFormatError(f"T7 file: row {row} is not numbers")
            values += reals
        axis_ez.append(values[0])
    step = (z_max - z_min) / nz
    axis_z = [z_min + k * step for k in range(nz + 1)]
    return on_axis(axis_z, axis_ez, "T7", (z_min, z_max, r_min, r_max))
