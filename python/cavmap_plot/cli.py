"""The cavmap-plot command: check a map or draw its picture."""

import argparse
import json
import math
import os
import re
import shutil
import subprocess
import sys
from dataclasses import dataclass
from pathlib import Path

import numpy as np

from .check import summarise
from .mapfile import MAP_COLUMNS, MAP_ROWS, MapFormatError, read_map
from .mesh import (MapAxes, mesh_coordinates, nearest_axis, plane_numbers, record_coordinates,
                   xaper_from_r_max)
from .names import show_names_as_text
from .record import RecordFormatError, file_sha256, read_record, record_path
from .settings import RECORD, settle

PROGRAM = "cavmap-plot"
EXIT_OK = 0
EXIT_BAD_INPUT = 2
EXIT_OUTPUT_LOST = 1
EXIT_INTERRUPTED = 130
DEFAULT_SIZE = (1200, 900)
HALVES = {-1: "downstream", 1: "upstream"}
# A table that is not one half of a cell is a structure of its own: side -1 is it as the table
# holds it, side 1 its mirror image.
STRUCTURES = {-1: "the structure as the table holds it", 1: "the structure mirrored"}


class InputError(Exception):
    """Bad input: the message is the one line the user sees."""


@dataclass
class TableNodes:
    """What the picture draws of the table, as cavmap-check reads it with cavmap's own reader.

    Attributes
    ----------
    kind : str
        "SHY", "SF7" or "T7".
    z_min, z_max, r_min, r_max : numpy.float32
        Bounds of the table's grid (cm).
    axis_z : numpy.ndarray
        float64: z of the nodes on the first radial grid line (cm), increasing.
    axis_ez : numpy.ndarray
        float64: their longitudinal field divided by ``emax``.
    emax : numpy.float32
        The on-axis longitudinal field of largest magnitude, with its sign.
    half_cell : bool or None
        Whether the check takes the table for one half of a cell (None when it does not say).
    focusing : dict or None
        The check's ``transverse`` object (the RF focusing, with its ``scan`` over a whole
        turn), or None where the check gives no figures for it (no frequency, no crest).
    """

    kind: str
    z_min: np.float32
    z_max: np.float32
    r_min: np.float32
    r_max: np.float32
    axis_z: np.ndarray
    axis_ez: np.ndarray
    emax: np.float32
    half_cell: bool = None
    focusing: dict = None


CHECK_PROGRAM = "cavmap-check"


def check_program():
    """The cavmap-check to ask for the table: CAVMAP_CHECK, else the one beside the package
    (the Windows folder), else the one installed beside cavmap-plot, else on PATH."""
    named = os.environ.get("CAVMAP_CHECK")
    if named:
        return named
    package_folder = Path(__file__).resolve().parent.parent
    for folder in (package_folder, package_folder.parent.parent.parent / "bin"):
        for name in (CHECK_PROGRAM + ".exe", CHECK_PROGRAM):
            if (folder / name).is_file():
                return str(folder / name)
    return shutil.which(CHECK_PROGRAM)


def read_table_nodes(map_path, table, side, offset):
    """The table's bounds and on-axis nodes from ``cavmap-check --json``, or None (with a
    line that says so) when no cavmap-check is found."""
    program = check_program()
    if not program:
        print(f"{table}: no {CHECK_PROGRAM} found to read the table (set CAVMAP_CHECK): drawn "
              "without the table's nodes")
        return None
    try:
        run = subprocess.run([program, str(map_path), "--table", str(table), "--side", str(side),
                              "--offset", repr(float(offset)), "--json"],
                             capture_output=True, text=True)
    except OSError as fault:
        raise InputError(f"{program}: cannot run it to read the table: "
                         f"{fault.strerror or fault}") from None
    if run.returncode not in (0, 3):
        reason = run.stderr.strip().splitlines()[-1] if run.stderr.strip() else \
            f"{CHECK_PROGRAM} ended with status {run.returncode}"
        raise InputError(reason.removeprefix(CHECK_PROGRAM + ": "))
    report = json.loads(run.stdout)
    figures = report["table"]
    half_cell = report.get("table_shape", {}).get("half_cell")
    emax = np.float32(figures["emax_mv_per_m"])
    nodes = figures["axis_nodes"]
    order = np.argsort(np.asarray(nodes["z_cm"], np.float64), kind="stable")
    focusing = report.get("transverse")
    if not isinstance(focusing, dict) or "scan" not in focusing:
        focusing = None
    return TableNodes(figures["kind"], *(np.float32(figures[f"{name}_cm"]) for name in
                                         ("z_min", "z_max", "r_min", "r_max")),
                      np.asarray(nodes["z_cm"], np.float64)[order],
                      (np.asarray(nodes["ez_mv_per_m"], np.float64) / np.float64(emax))[order],
                      emax, half_cell if isinstance(half_cell, bool) else None, focusing)


class _Parser(argparse.ArgumentParser):
    def error(self, message):
        self.exit(EXIT_BAD_INPUT, f"{self.prog}: {message} (see {self.prog} --help)\n")


def _size(text):
    match = re.fullmatch(r"(\d+)x(\d+)", text)
    if not match or not all(100 <= int(n) <= 10000 for n in match.groups()):
        raise argparse.ArgumentTypeError(
            f"size {text!r} is not WIDTHxHEIGHT in pixels, each 100 to 10000"
        )
    return int(match[1]), int(match[2])


def _offset(text):
    value = float(text)
    if not math.isfinite(value):
        raise ValueError(text)
    return value


def parse_arguments(argv):
    parser = _Parser(
        prog=PROGRAM,
        description="Check a cavmap field map (.bfm) or draw one picture of it: the on-axis "
        "field, EZ in the plane x = 0 and the transverse fields through the axis. The record "
        "cavmap writes beside the map (MAP.bfm.json) gives the table, side and offset; "
        "options override it.",
        epilog="Exit status: 0 done, 2 bad input (one line on stderr), "
        "1 numpy or matplotlib missing.",
    )
    parser.add_argument("map", metavar="MAP.bfm", help="binary field map written by cavmap")
    parser.add_argument("--check", action="store_true",
                        help="print the record count, component ranges, non-finite values and "
                        "on-axis EZ range instead of drawing, and say on stderr when the "
                        "table's SHA-256 is not the record's")
    parser.add_argument("--table", metavar="TABLE",
                        help="the SHY, SF7 or T7 field table the map was made from (default: "
                        "the one its record names): draws in cm and the table's on-axis nodes "
                        "over the map's, as cavmap-check reads them (with neither, in mesh "
                        "indices)")
    parser.add_argument("--side", type=int, choices=(1, -1),
                        help="the half of the cavity given to cavmap: 1 upstream, -1 downstream "
                        "(default: the record's, else -1); it fixes the order of the planes in "
                        "the file")
    parser.add_argument("--offset", type=_offset, metavar="Y",
                        help="the dipole offset in y (cm) given to cavmap (default: the "
                        "record's, else 0); needs --table or a record")
    parser.add_argument("-o", "--output", metavar="OUT.png",
                        help="picture to write (default: the map's name with .png)")
    parser.add_argument("--size", type=_size, default=DEFAULT_SIZE, metavar="WxH",
                        help="picture size in pixels (default %dx%d)" % DEFAULT_SIZE)
    return parser.parse_args(argv)


def _load(reader, path):
    try:
        return reader(path)
    except (MapFormatError, RecordFormatError) as fault:
        raise InputError(f"{path}: {fault}") from None
    except OSError as fault:
        raise InputError(f"{path}: {fault.strerror or fault}") from None


def read_record_of(map_path):
    """The map's record, or None; a record that cannot be read is bad input named by its file."""
    return _load(lambda _: read_record(map_path), record_path(map_path))


def _mesh(settings, table):
    """Positions of the map's mesh: in cm from the table or the record, else mesh indices."""
    side, offset = settings.side.value, settings.offset.value
    if table is not None:
        z_length = table.z_max - table.z_min
        x, y, z = mesh_coordinates(xaper_from_r_max(table.r_max), z_length, side, offset,
                                   z_min=table.z_min)
    elif settings.record is not None:
        try:
            x, y, z = record_coordinates(settings.record, side, offset)
        except ValueError as fault:
            raise InputError(f"{record_path(settings.map_path)}: {fault}") from None
    else:
        index = np.arange(MAP_COLUMNS, dtype=np.float32)
        planes = (plane_numbers(side) - 1).astype(np.float32)  # 0 at z minimum
        middle = (MAP_ROWS // 2, MAP_COLUMNS // 2)
        return MapAxes(index, np.arange(MAP_ROWS, dtype=np.float32), planes, middle)
    return MapAxes(x, y, z, nearest_axis(x, y), "cm")


# How the table stands against the map's record, where that is worth a word: what standard
# error says of it, and the words the picture's title adds to the table's name.
TABLE_GONE = "the table the record names is not there"
TABLE_CHANGED = "the table has changed since the map was made (its SHA-256 is not the record's)"
TABLE_NOT_ITS_OWN = ("the table is not the one the map was made from (its SHA-256 is not the "
                     "record's)")
TITLE_WORDS = {TABLE_GONE: "not there", TABLE_CHANGED: "changed since the map was made",
               TABLE_NOT_ITS_OWN: "not the one the map was made from"}


def _same_file(one, other):
    try:
        return os.path.samefile(one, other)
    except OSError:
        return os.path.normpath(one) == os.path.normpath(other)


def table_against_record(settings):
    """How the table to be drawn or checked stands against the map's record.

    Returns
    -------
    str or None
        ``TABLE_GONE`` for a table the record names that is not there, ``TABLE_CHANGED``
        for that table with a SHA-256 other than the record's, ``TABLE_NOT_ITS_OWN`` for
        another table given so; None when it is the record's, or when there is nothing to
        compare (no table, no record, no SHA-256 in it, not a regular file).

    Raises
    ------
    OSError
        The table is there but cannot be read.
    """
    path, record = settings.table.value, settings.record
    if path is None or record is None:
        return None
    if settings.table.source == RECORD and not os.path.exists(path):
        return TABLE_GONE
    # A folder or a device has no SHA-256 to compare; a table given that is not there is
    # the OSError of its reading.
    if record.table_sha256 is None or (os.path.exists(path) and not os.path.isfile(path)):
        return None
    if file_sha256(path) == record.table_sha256:
        return None
    from_record = settings.table.source == RECORD or _same_file(path, record.table_path)
    return TABLE_CHANGED if from_record else TABLE_NOT_ITS_OWN


def _warn(path, words):
    """One line on standard error about the table, the run going on."""
    print(f"{PROGRAM}: {path}: {words}", file=sys.stderr)


def _title(settings, table, state=None):
    parts = [Path(settings.map_path).name]
    if table is not None:
        words = f", {TITLE_WORDS[state]}" if state else ""
        parts.append(f"table {Path(settings.table.value).name} ({table.kind}){words}")
    elif settings.record is not None:
        record = record_path(settings.map_path).name
        parts.append(f"record {record}, table {Path(settings.table.value).name} "
                     f"{TITLE_WORDS[state]}" if state else f"record {record}, no table")
    else:
        parts.append("no table: mesh indices")
    side = settings.side.value
    # A whole structure is never called a half; without the table nothing tells.
    whole = table is not None and table.half_cell is False
    parts.append(f"side {side} ({STRUCTURES[side]})" if whole else f"side {side} ({HALVES[side]} half)")
    if settings.offset.value:
        parts.append(f"offset {settings.offset.value:g} cm")
    return parts


def _settings(args):
    """The table, side and offset to draw with: the options, else the record's."""
    record = read_record_of(args.map)
    settings = _load(lambda _: settle(args.map, record, args.table, args.side, args.offset),
                     record_path(args.map))
    if settings.offset.value and settings.table.value is None and record is None:
        raise InputError("--offset needs --table: only the table's r maximum places the rows")
    return settings


def _table(settings, state):
    """The table to draw with, or None; a table the record names but that is gone is
    passed over with a line that says so, as the record alone places the mesh."""
    path = settings.table.value
    if path is None:
        return None
    if state == TABLE_GONE:
        _warn(path, f"{TABLE_GONE}: the record places the mesh, without the table's nodes")
        return None
    table = read_table_nodes(settings.map_path, path, settings.side.value, settings.offset.value)
    # Said once the table is read: a table that cannot be is bad input, one line alone.
    if state is not None:
        _warn(path, f"{state}: its nodes are drawn as the table is now" if table else state)
    return table


def _checked_table(settings):
    """For --check: the table's SHA-256 against the record's, a line on standard error
    where they differ or cannot be compared."""
    try:
        state = table_against_record(settings)
    except OSError as fault:
        _warn(settings.table.value, f"cannot be read ({fault.strerror or fault}): not compared "
              "with the record")
        return
    if state is not None:
        _warn(settings.table.value, state)


def _default_output(map_path):
    """The map's name with .png in place of its extension, never the map itself."""
    output = Path(map_path).with_suffix(".png")
    return str(output if output != Path(map_path) else Path(map_path + ".png"))


def run(args):
    """Carry out one command; return the exit status."""
    field = _load(read_map, args.map)
    settings = _settings(args)
    if args.check:
        where = _mesh(settings, None)
        print(f"{args.map}: a well-formed map")
        print("\n".join(summarise(field, where.axis)))
        _checked_table(settings)
        return EXIT_OK
    try:
        state = table_against_record(settings)
    except OSError:
        state = None  # the table's reading says why, as bad input
    table = _table(settings, state)
    where = _mesh(settings, table)
    from .picture import draw_map, save_picture  # matplotlib only when drawing

    output = args.output or _default_output(args.map)
    fig = draw_map(field, where, table, _title(settings, table, state), args.size)
    try:
        save_picture(fig, output)
    except OSError as fault:
        raise InputError(f"{output}: cannot write the picture: {fault.strerror or fault}") from None
    print(f"{output}: {args.size[0]} x {args.size[1]} pixels")
    return EXIT_OK


def main(argv=None):
    """Entry of the command; returns its exit status."""
    show_names_as_text(sys.stdout, sys.stderr)
    return _run_guarded(PROGRAM, run, parse_arguments(argv))


def _run_guarded(program, run_command, args):
    """Carry out ``run_command(args)`` and turn how it ends into the exit status.

    Bad input is one line on stderr, prefixed with ``program``, and status 2; output cut
    short by its reader is status 1; an interrupt is status 130.
    """
    try:
        status = run_command(args)
        sys.stdout.flush()
        return status
    except InputError as fault:
        print(f"{program}: {fault}", file=sys.stderr)
        return EXIT_BAD_INPUT
    except BrokenPipeError:
        # The reader of the output went away (| head): end quietly, as other tools do.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return EXIT_OUTPUT_LOST
    except KeyboardInterrupt:
        return EXIT_INTERRUPTED
