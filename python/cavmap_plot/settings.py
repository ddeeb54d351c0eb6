"""Where the table, side, offset and frequency of a check or a picture come from.

A map's record says how it was made; an option on the command line overrides it; without
either the side and offset take their defaults.
"""

from dataclasses import dataclass, replace
from pathlib import Path

from .record import RecordFormatError

GIVEN = "given"
RECORD = "record"
STATED = "stated in the table"
DEFAULT = "default"
DEFAULT_SIDE = -1
DEFAULT_OFFSET = 0.0


@dataclass(frozen=True)
class Setting:
    """A value and where it came from: ``GIVEN``, ``RECORD``, ``STATED``, ``DEFAULT``, or
    None when there is no value at all."""

    value: object
    source: str = None


@dataclass(frozen=True)
class MapSettings:
    """What a map is checked or drawn with.

    Attributes
    ----------
    map_path : str
    record : MapRecord or None
        The record beside the map.
    table : Setting
        Path of the table (str), or None.
    side, offset, frequency : Setting
        The half (1 or -1), the dipole offset (cm), the cavity's frequency (MHz, or None).
    """

    map_path: str
    record: object
    table: Setting
    side: Setting
    offset: Setting
    frequency: Setting

    def with_stated_frequency(self, stated_mhz):
        """The settings with the frequency a table states, when nothing else gave one."""
        if self.frequency.value is not None or not stated_mhz:
            return self
        return replace(self, frequency=Setting(stated_mhz, STATED))


def _pick(given, recorded, default=None):
    if given is not None:
        return Setting(given, GIVEN)
    if recorded is not None:
        return Setting(recorded, RECORD)
    if default is not None:
        return Setting(default, DEFAULT)
    return Setting(None)


def settle(map_path, record, table=None, side=None, offset=None, frequency=None):
    """The settings of a map: each option given, else the record's value, else the default.

    Parameters
    ----------
    map_path : str
    record : MapRecord or None
    table, side, offset, frequency : optional
        The options given on the command line (None when not given).

    Returns
    -------
    MapSettings

    Raises
    ------
    RecordFormatError
        The record is to give the offset but holds none (an offset that was not finite).
    """
    recorded_table = recorded_side = recorded_offset = recorded_frequency = None
    if record is not None:
        recorded_table = str(Path(map_path).parent / record.table_name)
        recorded_side, recorded_frequency = record.side, record.frequency_mhz
        recorded_offset = record.offset_cm
        if offset is None and recorded_offset is None:
            raise RecordFormatError("the record's offset is not a finite number: give --offset")
    return MapSettings(
        map_path=str(map_path), record=record,
        table=_pick(table, recorded_table),
        side=_pick(side, recorded_side, DEFAULT_SIDE),
        offset=_pick(offset, recorded_offset, DEFAULT_OFFSET),
        frequency=_pick(frequency, recorded_frequency))


def describe(settings):
    """One line that says the value of each setting and where it came from."""
    parts = []
    if settings.table.value is not None:
        parts.append(f"table {settings.table.value} ({settings.table.source})")
    else:
        parts.append("no table")
    parts.append(f"side {settings.side.value} ({settings.side.source})")
    parts.append(f"offset {settings.offset.value:g} cm ({settings.offset.source})")
    if settings.frequency.value is not None:
        parts.append(f"frequency {settings.frequency.value:.7g} MHz ({settings.frequency.source})")
    else:
        parts.append("no frequency (none given or stated)")
    return "settings: " + ", ".join(parts)
