"""What the check says of a map's record: whether the table checked is the one it names."""

import hashlib

DIGEST_CHUNK = 1 << 20


def file_digest(path):
    """SHA-256 of a file's bytes, as 64 lower-case hex digits."""
    digest = hashlib.sha256()
    with open(path, "rb") as stream:
        while chunk := stream.read(DIGEST_CHUNK):
            digest.update(chunk)
    return digest.hexdigest()


def record_identity(record, table_path, table_from_record):
    """What the report says of the record: its file, its program, and whether the table
    checked is the one it names (by SHA-256).

    Parameters
    ----------
    record : MapRecord
    table_path : str or os.PathLike
        The table the map is checked against.
    table_from_record : bool
        True when that table is the one the record names, False when given as an option.

    Returns
    -------
    dict
        ``file``, ``program``, ``table_sha256`` (the record's), ``table_matches`` (None
        when the record holds no digest) and ``table_from_record``.
    """
    matches = None
    if record.table_sha256 is not None:
        matches = file_digest(table_path) == record.table_sha256
    return {"file": record.path.name, "program": record.program,
            "table_sha256": record.table_sha256, "table_matches": matches,
            "table_from_record": table_from_record}
