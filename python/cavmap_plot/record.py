"""The record cavmap writes beside a map (NAME.bfm.json): how the map was made, from what."""

import hashlib
import json
from dataclasses import dataclass
from pathlib import Path

RECORD_SUFFIX = ".json"  # the record of MAP.bfm is MAP.bfm.json


class RecordFormatError(ValueError):
    """The record is not one cavmap writes; the message says why in one line."""


@dataclass(frozen=True)
class MapRecord:
    """What the record of a map says, in the units it says it.

    Attributes
    ----------
    path : pathlib.Path
        The record file itself.
    program : str
        The program and its version, e.g. "cavmap 1.1.0".
    table_name : str
        The table's file name, in the map's own folder.
    table_bytes : int or None
    table_sha256 : str or None
        64 lower-case hex digits; None when the conversion could not take the digest.
    table_format : str
        "SHY", "SF7" or "T7".
    length_unit : str
        "cm" or "mm", as the table labels its lengths.
    nodes_r, nodes_z : int
        The logical Nr and Nz of the table's mesh.
    frequency_mhz : float or None
        The frequency a T7 file states.
    side : {-1, 1}
    offset_cm : float or None
        None when the offset given was not finite in single precision.
    emax : float or None
        EMAX with its sign, in ``e_unit``.
    e_unit : str
    xaper_cm, yaper_cm : float or None
    sym : int
        The CCELL entries the conversion advised.
    mesh_x, mesh_y, mesh_z : tuple of (float or None)
        (first, last, step) of the map's x and y points, (lowest, highest, step) of its
        planes, in cm in the table's coordinates.
    missing_nodes : int
    binary_map : str
    text_map : str or None
        None when no text map was written.
    """

    path: Path
    program: str
    table_name: str
    table_bytes: int
    table_sha256: str
    table_format: str
    length_unit: str
    nodes_r: int
    nodes_z: int
    frequency_mhz: float
    side: int
    offset_cm: float
    emax: float
    e_unit: str
    xaper_cm: float
    yaper_cm: float
    sym: int
    mesh_x: tuple
    mesh_y: tuple
    mesh_z: tuple
    missing_nodes: int
    binary_map: str
    text_map: str

    @property
    def table_path(self):
        """Where the table lies: its name (bare, or a path) taken from the record's folder,
        or an absolute name as it stands."""
        return self.path.parent / self.table_name


def file_sha256(path):
    """The SHA-256 of a file's bytes, as the record holds a table's: 64 lower-case hex digits.

    Raises
    ------
    OSError
        The file cannot be read.
    """
    digest = hashlib.sha256()
    with open(path, "rb") as stream:
        for block in iter(lambda: stream.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def record_path(map_path):
    """The name of a map's record: the binary map's name followed by ``.json``."""
    return Path(str(map_path) + RECORD_SUFFIX)


def _field(source, key, kinds, where="", nullable=False):
    if key not in source:
        raise RecordFormatError(f"no \"{where}{key}\"")
    value = source[key]
    if value is None and nullable:
        return None
    if isinstance(value, bool) or not isinstance(value, kinds):
        raise RecordFormatError(f"\"{where}{key}\" is not a {_KIND_NAMES[kinds]}")
    return value


_NUMBER = (int, float)
_KIND_NAMES = {str: "text", int: "whole number", _NUMBER: "number", dict: "JSON object",
               list: "list"}


def _real(source, key, where=""):
    value = _field(source, key, _NUMBER, where, nullable=True)
    return None if value is None else float(value)


def _triple(source, key, where):
    values = _field(source, key, list, where)
    if len(values) != 3 or not all(v is None or (isinstance(v, _NUMBER)
                                                 and not isinstance(v, bool)) for v in values):
        raise RecordFormatError(f"\"{where}{key}\" is not [first, last, step]")
    return tuple(None if v is None else float(v) for v in values)


def _refuse_constant(name):
    raise RecordFormatError(f"{name} is not JSON")


def parse_record(text, path):
    """Read a record from its text.

    Parameters
    ----------
    text : str
        The record's JSON text.
    path : pathlib.Path
        Where it lies; the table is looked for in the same folder.

    Returns
    -------
    MapRecord

    Raises
    ------
    RecordFormatError
        The text is not a record: not JSON, or a key missing or of the wrong kind. Keys
        the reader does not know are passed over.
    """
    try:
        data = json.loads(text, parse_constant=_refuse_constant)
    except json.JSONDecodeError as fault:
        raise RecordFormatError(f"not JSON: {fault.msg} at line {fault.lineno}") from None
    if not isinstance(data, dict):
        raise RecordFormatError("not a JSON object")
    table = _field(data, "table", dict)
    ccell = _field(data, "ccell", dict)
    mesh = _field(data, "mesh_cm", dict)
    maps = _field(data, "maps", dict)
    side = _field(data, "side", int)
    if side not in (-1, 1):
        raise RecordFormatError(f"\"side\" is {side}, not 1 or -1")
    digest = _field(table, "sha256", str, "table.", nullable=True)
    if digest is not None and (len(digest) != 64
                               or any(c not in "0123456789abcdef" for c in digest.lower())):
        raise RecordFormatError("\"table.sha256\" is not 64 hex digits")
    name = _field(table, "name", str, "table.")
    if not name:
        raise RecordFormatError("\"table.name\" is empty")
    return MapRecord(
        path=Path(path),
        program=_field(data, "program", str),
        table_name=name,
        table_bytes=_field(table, "bytes", int, "table.", nullable=True),
        table_sha256=digest and digest.lower(),
        table_format=_field(table, "format", str, "table."),
        length_unit=_field(table, "length_unit", str, "table."),
        nodes_r=_field(table, "nodes_r", int, "table."),
        nodes_z=_field(table, "nodes_z", int, "table."),
        frequency_mhz=_real(table, "frequency_mhz", "table."),
        side=side,
        offset_cm=_real(data, "offset_cm"),
        emax=_real(data, "emax"),
        e_unit=_field(data, "e_unit", str),
        xaper_cm=_real(ccell, "xaper_cm", "ccell."),
        yaper_cm=_real(ccell, "yaper_cm", "ccell."),
        sym=_field(ccell, "sym", int, "ccell."),
        mesh_x=_triple(mesh, "x", "mesh_cm."),
        mesh_y=_triple(mesh, "y", "mesh_cm."),
        mesh_z=_triple(mesh, "z", "mesh_cm."),
        missing_nodes=_field(data, "missing_nodes", int),
        binary_map=_field(maps, "binary", str, "maps."),
        text_map=_field(maps, "text", str, "maps.", nullable=True),
    )


def read_record(map_path):
    """The record beside a map, or None when there is none.

    Parameters
    ----------
    map_path : str or os.PathLike
        The binary map; its record is the same name followed by ``.json``.

    Returns
    -------
    MapRecord or None
        None when no file of the record's name exists (a map of an older cavmap, or one
        renamed after it was made).

    Raises
    ------
    RecordFormatError
        The file is there but is not a record.
    OSError
        The file is there but cannot be read.
    """
    path = record_path(map_path)
    try:
        raw = path.read_bytes()
    except FileNotFoundError:
        return None
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        raise RecordFormatError("not UTF-8 text") from None
    return parse_record(text, path)
