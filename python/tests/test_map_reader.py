"""The reader and the check against maps made by the program."""

import numpy as np
import pytest

from cavmap_plot import read_map
from cavmap_plot.cli import main
from cavmap_plot.mapfile import MAP_BYTES, MAP_RECORDS

TEXT_LINE_BYTES = 85
RECORD_BYTES = 32


def text_records(asc, numbers):
    """The six values of the given lines (counted from 0) of a text map."""
    with open(asc, "rb") as text:
        rows = []
        for number in numbers:
            text.seek(number * TEXT_LINE_BYTES)
            rows.append([float(word) for word in text.read(TEXT_LINE_BYTES).split()])
    return np.array(rows)


def test_records_are_the_lines_of_the_text_copy(sample_map):
    made = sample_map(side=1)
    field = read_map(made.bfm)
    assert field.shape == (99, 39, 39, 6) and field.dtype == np.float32
    middle = 49 * 1521 + 19 * 39 + 19
    numbers = [0, 1, 38, 39, 1520, 1521, middle, MAP_RECORDS - 1]
    numbers += list(np.random.default_rng(11).integers(0, MAP_RECORDS, 8))
    plane, rest = np.divmod(numbers, 1521)
    row, column = np.divmod(rest, 39)
    # The text copy rounds each value to seven decimals.
    difference = field[plane, row, column].astype(np.float64) - text_records(made.asc, numbers)
    assert np.all(np.abs(difference) <= 5.001e-8)


def test_check_reports_a_sound_map(sample_map, capsys):
    assert main(["--check", str(sample_map().bfm)]) == 0
    report = capsys.readouterr().out
    assert "records: 150579" in report
    assert "non-finite values: 0" in report
    assert "on-axis EZ (row 19, column 19): -1 to 1" in report


def cut(data, size):
    return data[:size]


def set_word(data, offset, value):
    broken = bytearray(data)
    broken[offset : offset + 4] = np.array(value, "=i4").tobytes()
    return bytes(broken)


BROKEN_MAPS = {
    "cut within a record": (lambda d: cut(d, MAP_BYTES - 10), "truncated: 150578 whole records"),
    "cut at a record's end": (lambda d: cut(d, MAP_BYTES - RECORD_BYTES), "truncated: 150578"),
    "empty": (lambda d: b"", "empty file"),
    "bad leading word": (lambda d: set_word(d, 1000 * RECORD_BYTES, 25),
                         "record 1001: leading length word is 25"),
    "bad trailing word": (lambda d: set_word(d, 28, 0), "record 1: trailing length word is 0"),
    "other byte order": (lambda d: set_word(d, 0, 0x18000000), "other byte order"),
    "bytes after the map": (lambda d: d + b"\0" * 8, "wrong size: 4818536 bytes"),
}


@pytest.mark.parametrize("case", BROKEN_MAPS, ids=list(BROKEN_MAPS))
def test_check_rejects_a_broken_map(sample_map, tmp_path, capsys, case):
    breakage, reason = BROKEN_MAPS[case]
    broken = tmp_path / "broken.bfm"
    broken.write_bytes(breakage(sample_map().bfm.read_bytes()))
    assert main(["--check", str(broken)]) == 2
    captured = capsys.readouterr()
    assert captured.out == ""
    assert captured.err.count("\n") == 1 and reason in captured.err
