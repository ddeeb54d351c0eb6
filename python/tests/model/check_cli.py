"""The model's check as a command, with the command line the C++ cavmap-check has, so that a
test (or a person comparing the two by hand) runs both the same way:
``python -m model.check_cli MAP.bfm [options]`` from python/tests."""

import argparse  # noqa: E402
import json  # noqa: E402
import math  # noqa: E402
import sys  # noqa: E402

from cavmap_plot.check import summarise  # noqa: E402
from cavmap_plot.cli import InputError, _load, _offset, _Parser, _run_guarded, read_record_of  # noqa: E402
from .field_grid import read_field_grid  # noqa: E402
from cavmap_plot.mapfile import MAP_COLUMNS, MAP_ROWS, read_map  # noqa: E402
from .maxwell import PLAUSIBLE_FREQUENCY_MHZ  # noqa: E402
from cavmap_plot.record import record_path  # noqa: E402
from .report import build_report, format_report  # noqa: E402
from cavmap_plot.settings import RECORD, describe, settle  # noqa: E402
from .verdict import THRESHOLDS  # noqa: E402

PROGRAM = "cavmap-check"
EXIT_CONSISTENT = 0
EXIT_FINDING = 3

_LOW, _HIGH_GHZ = PLAUSIBLE_FREQUENCY_MHZ[0], PLAUSIBLE_FREQUENCY_MHZ[1] / 1e3
EPILOG = f"""\
With the record cavmap writes beside a map (MAP.bfm.json), the table, side, offset and a
T7 file's frequency come from it; options override it. The report's first line says where
each came from.

thresholds (a figure beyond one is a finding):
  1. faithfulness: {THRESHOLDS['faithfulness']:g} (E of EMAX, B of the largest |B|)
  2. resolution: {THRESHOLDS['resolution']:g} of EMAX (root mean square)
  3. V0 and the v = c voltage, map against table: {THRESHOLDS['voltage']:g} (relative)
  4. the table's frequency against the stated one: {THRESHOLDS['table_frequency']:.0%}; with none
     stated, outside {_LOW:g} MHz to {_HIGH_GHZ:g} GHz; without a frequency the lengths are not
     verified (Maxwell's equations hold in any unit of length)
  5. the map's frequency against the table's: {THRESHOLDS['map_frequency']:.0%}
  6. the map read linearly between its points against the table's nodes:
     {THRESHOLDS['tracker_view']:g} of EMAX (root mean square)
  a table whose SHA-256 is not the record's is a finding too.
exit status: 0 consistent, 3 a finding, 2 bad input (one line on stderr),
1 numpy or scipy missing."""


def _frequency(text):
    value = float(text)
    if not (math.isfinite(value) and value > 0):
        raise ValueError(text)
    return value


def parse_arguments(argv):
    """The command line of cavmap-check as an argparse namespace."""
    parser = _Parser(
        prog=PROGRAM,
        description="Check a cavmap field map (.bfm) against the table it was made from: "
        "faithfulness, resolution, energy gain on the axis, Maxwell's equations on the "
        "table and on the map, the map as a tracker reads it, and how to drive it. The map's "
        "record gives the table, side and offset; without a record or --table, check only "
        "that the map is well formed.",
        epilog=EPILOG, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("map", metavar="MAP.bfm", help="binary field map written by cavmap")
    parser.add_argument("--table", metavar="TABLE",
                        help="the SHY, SF7 or T7 field table the map was made from "
                        "(default: the one its record names)")
    parser.add_argument("--side", type=int, choices=(1, -1),
                        help="the half of the cavity given to cavmap: 1 upstream, -1 downstream "
                        "(default: the record's, else -1)")
    parser.add_argument("--offset", type=_offset, metavar="Y",
                        help="the dipole offset in y (cm) given to cavmap (default: the "
                        "record's, else 0)")
    parser.add_argument("--frequency", type=_frequency, metavar="MHZ",
                        help="the cavity's frequency in MHz (default: a T7 file's own); it gives "
                        "the v = c voltage and is what the table's fields, and so its lengths, "
                        "are judged against")
    parser.add_argument("--structure", action="store_true",
                        help="check only that the map is well formed (what cavmap-plot --check "
                        "prints), not against its table")
    parser.add_argument("--json", action="store_true", help="print the figures as one JSON object")
    args = parser.parse_args(argv)
    if args.structure and (args.table or args.side or args.offset is not None or args.frequency):
        parser.error("--structure checks the map alone: it takes no --table, --side, --offset "
                     "or --frequency")
    return args


def _finite(value):
    """JSON has no NaN or infinity: they become null."""
    if isinstance(value, float) and not math.isfinite(value):
        return None
    if isinstance(value, dict):
        return {key: _finite(item) for key, item in value.items()}
    if isinstance(value, list):
        return [_finite(item) for item in value]
    return value


def _structure(args, field, unchecked=None):
    """Print what the structural check finds; ``unchecked`` says why nothing more was done."""
    lines = [f"{args.map}: a well-formed map"]
    lines += summarise(field, (MAP_ROWS // 2, MAP_COLUMNS // 2))
    if args.json:
        figures = {"map": args.map, "well_formed": True, "summary": lines[1:]}
        if unchecked:
            figures["not_verified"] = [{"what": "the map against its table", "why": unchecked}]
        print(json.dumps(figures))
    else:
        if unchecked:
            lines.append(f"not checked against its table: {unchecked}")
        print("\n".join(lines))
    return EXIT_CONSISTENT


def run(args):
    """Carry out one check; return the exit status."""
    field = _load(read_map, args.map)
    if args.structure:
        return _structure(args, field)
    record = read_record_of(args.map)
    settings = _load(lambda _: settle(args.map, record, args.table, args.side, args.offset,
                                      args.frequency), record_path(args.map))
    if settings.table.value is None:
        if args.offset or args.frequency:
            raise InputError("--offset and --frequency need --table: the map has no record "
                             f"({record_path(args.map).name}) to name its table")
        return _structure(args, field, f"no record beside the map ({record_path(args.map).name})"
                          " and no --table")
    table = settings.table.value
    from_record = settings.table.source == RECORD
    try:
        grid = _load(read_field_grid, table)
    except InputError as fault:
        if from_record:
            raise InputError(f"{fault} (the table its record names; give --table)") from None
        raise
    settings = settings.with_stated_frequency(grid.frequency)
    report = build_report(field, grid, settings.side.value, settings.offset.value,
                          settings.frequency.value, record=record, table_path=table)
    if args.json:
        given = {name: {"value": getattr(settings, name).value,
                        "source": getattr(settings, name).source}
                 for name in ("table", "side", "offset", "frequency")}
        print(json.dumps(_finite({"map": args.map, "table_file": table, "settings": given,
                                  **report}), indent=1))
    else:
        print("\n".join(format_report(report, args.map, table, describe(settings))))
    return EXIT_CONSISTENT if report["verdict"] == "consistent" else EXIT_FINDING


def main(argv=None):
    """Entry of the command; returns its exit status."""
    return _run_guarded(PROGRAM, run, parse_arguments(argv))


if __name__ == "__main__":
    sys.exit(main())
