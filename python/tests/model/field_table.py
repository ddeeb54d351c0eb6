"""Reading the geometry and on-axis field of a field table, in any format cavmap converts."""

from .sf7_table import read_sf7, rectangle_line
from .shy_table import read_shy
from .t7_table import read_t7, t7_header


def read_table(path):
    """Read the geometry and on-axis field of an SHY, SF7 or T7 field table.

    The format is recognised as the conversion recognises it: a T7 file by its first three
    lines, an SF7 table by its rectangle line, an SHY table otherwise.

    Parameters
    ----------
    path : str or os.PathLike

    Returns
    -------
    FieldTable

    Raises
    ------
    TableFormatError
        The file is not a table cavmap reads, or is malformed.
    OSError
        The file cannot be opened or read.
    """
    return read_recognised(path, read_t7, read_sf7, read_shy)


def read_recognised(path, t7_reader, sf7_reader, shy_reader):
    """Read a table with the reader of the format the conversion recognises in it.

    Parameters
    ----------
    path : str or os.PathLike
    t7_reader : callable
        Called as ``t7_reader(lines, header)`` for a T7 file, ``header`` from ``t7_header``.
    sf7_reader : callable
        Called as ``sf7_reader(lines, rectangle)`` for an SF7 table, ``rectangle`` from
        ``rectangle_line``.
    shy_reader : callable
        Called as ``shy_reader(lines)`` for any other file.

    Returns
    -------
    object
        What the chosen reader returns.

    Raises
    ------
    OSError
        The file cannot be opened or read.
    """
    # Latin-1 reads any byte, so a binary file is refused as a table, not as bad text.
    with open(path, encoding="latin-1", newline=None) as stream:
        text = stream.read()
    lines = text.split("\n")
    if lines[-1] == "":
        lines.pop()
    header = t7_header(lines)
    if header:
        return t7_reader(lines, header)
    rectangle = rectangle_line(lines)
    if rectangle is not None:
        return sf7_reader(lines, rectangle)
    return shy_reader(lines)
