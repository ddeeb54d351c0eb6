"""Reading a binary field map (.bfm) as cavmap writes it."""

import os

import numpy as np

MAP_PLANES = 99
MAP_ROWS = 39
MAP_COLUMNS = 39
COMPONENTS = ("EX", "EY", "EZ", "BX", "BY", "BZ")
MAP_RECORDS = MAP_PLANES * MAP_ROWS * MAP_COLUMNS  # 150579

# One framed record: a length word, the six components, the length word again. The map is
# in the byte order of the machine that wrote it, which is the order PARMELA reads it in.
RECORD_DTYPE = np.dtype([("head", "=i4"), ("fields", "=f4", (6,)), ("tail", "=i4")])
RECORD_DATA_BYTES = 24
MAP_BYTES = MAP_RECORDS * RECORD_DTYPE.itemsize  # 4818528


class MapFormatError(ValueError):
    """The file is not a well-formed binary map; the message says why in one line."""


def _length_word_fault(records):
    """Describe the first length word that is not 24, or return None."""
    bad = np.flatnonzero(
        (records["head"] != RECORD_DATA_BYTES) | (records["tail"] != RECORD_DATA_BYTES)
    )
    if not bad.size:
        return None
    first = int(bad[0])
    word = "head" if records["head"][first] != RECORD_DATA_BYTES else "tail"
    value = int(records[word][first])
    which = "leading" if word == "head" else "trailing"
    reason = f"record {first + 1}: {which} length word is {value}, not {RECORD_DATA_BYTES}"
    if value == int(np.array(RECORD_DATA_BYTES, "=i4").byteswap()):
        reason += " (the map was written on a machine of the other byte order)"
    return reason


def read_map(path):
    """Read a binary field map into an array, checking its record framing.

    Parameters
    ----------
    path : str or os.PathLike
        The ``.bfm`` file written by cavmap.

    Returns
    -------
    numpy.ndarray
        float32 array of shape (99, 39, 39, 6) in file order: plane (in the order the side
        gave them, see ``mesh_coordinates``), row (y), column (x), component (EX, EY, EZ,
        BX, BY, BZ). E is divided by EMAX (dimensionless); the components named BX, BY, BZ
        hold H, in A/m divided by EMAX in MV/m ((A/m)/(MV/m)). The planes come in the order
        the tracker meets them: the map's coordinate s is 0 at the first.

    Raises
    ------
    MapFormatError
        The file is not exactly 150579 records, each framed by the length word 24.
    OSError
        The file cannot be opened or read.
    """
    with open(path, "rb") as stream:
        size = os.fstat(stream.fileno()).st_size
        if size > MAP_BYTES:
            raise MapFormatError(
                f"wrong size: {size} bytes, a map is {MAP_BYTES} "
                f"({MAP_RECORDS} records of {RECORD_DTYPE.itemsize} bytes)"
            )
        records = np.fromfile(stream, dtype=RECORD_DTYPE, count=size // RECORD_DTYPE.itemsize)
    if size == 0:
        raise MapFormatError("empty file, not a map")
    fault = _length_word_fault(records)
    if fault:
        raise MapFormatError(fault)
    if size < MAP_BYTES:
        partial = size % RECORD_DTYPE.itemsize
        reason = f"truncated: {records.size} whole records of {MAP_RECORDS}"
        if partial:
            reason += f" and {partial} bytes of the next"
        raise MapFormatError(reason)
    return np.ascontiguousarray(records["fields"]).reshape(
        MAP_PLANES, MAP_ROWS, MAP_COLUMNS, len(COMPONENTS)
    )
