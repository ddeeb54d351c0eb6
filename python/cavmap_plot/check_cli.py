"""The cavmap-check command: a map checked against its table and against Maxwell's equations."""

import argparse
import json
import math
import sys

from .check import summarise
from .cli import _load, _offset, _Parser, _run_guarded
from .field_grid import read_field_grid
from .mapfile import MAP_COLUMNS, MAP_ROWS, read_map
from .maxwell import PLAUSIBLE_FREQUENCY_MHZ
from .report import build_report, format_report
from .verdict import THRESHOLDS

PROGRAM = "cavmap-check"
EXIT_CONSISTENT = 0
EXIT_FINDING = 3

EPILOG = f"""\
thresholds (a figure beyond one is a finding):
  1. faithfulness: {THRESHOLDS['faithfulness']:g} (E of EMAX, B of the largest |B|)
  2. resolution: {THRESHOLDS['resolution']:g} of EMAX (root mean square)
  3. V0 and the v = c voltage, map against table: {THRESHOLDS['voltage']:g} (relative)
  4. the table's frequency against the stated one: {THRESHOLDS['table_frequency']:.0%}; with none
     stated, outside {PLAUSIBLE_FREQUENCY_MHZ[0]:g} MHz to {PLAUSIBLE_FREQUENCY_MHZ[1] / 1e3:g} GHz
  5. the map's frequency against the table's: {THRESHOLDS['map_frequency']:.0%}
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
        "faithfulness, resolution, energy gain on the axis, and Maxwell's equations on the "
        "table and on the map. Without --table, check only that the map is well formed.",
        epilog=EPILOG, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("map", metavar="MAP.bfm", help="binary field map written by cavmap")
    parser.add_argument("--table", metavar="TABLE",
                        help="the SHY, SF7 or T7 field table the map was made from")
    parser.add_argument("--side", type=int, choices=(1, -1), default=-1,
                        help="the half of the cavity given to cavmap: 1 upstream, -1 downstream "
                        "(default -1)")
    parser.add_argument("--offset", type=_offset, default=0.0, metavar="Y",
                        help="the dipole offset in y (cm) given to cavmap (default 0)")
    parser.add_argument("--frequency", type=_frequency, metavar="MHZ",
                        help="the cavity's frequency in MHz (default: a T7 file's own); it gives "
                        "the v = c voltage and is what the table's fields are judged against")
    parser.add_argument("--json", action="store_true", help="print the figures as one JSON object")
    args = parser.parse_args(argv)
    if not args.table and (args.offset or args.frequency):
        parser.error("--offset and --frequency need --table")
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


def run(args):
    """Carry out one check; return the exit status."""
    field = _load(read_map, args.map)
    if not args.table:
        lines = [f"{args.map}: a well-formed map"]
        lines += summarise(field, (MAP_ROWS // 2, MAP_COLUMNS // 2))
        if args.json:
            print(json.dumps({"map": args.map, "well_formed": True, "summary": lines[1:]}))
        else:
            print("\n".join(lines))
        return EXIT_CONSISTENT
    grid = _load(read_field_grid, args.table)
    report = build_report(field, grid, args.side, args.offset, args.frequency)
    if args.json:
        print(json.dumps(_finite({"map": args.map, "table_file": args.table, **report}), indent=1))
    else:
        print("\n".join(format_report(report, args.map, args.table)))
    return EXIT_CONSISTENT if report["verdict"] == "consistent" else EXIT_FINDING


def main(argv=None):
    """Entry of the command; returns its exit status."""
    return _run_guarded(PROGRAM, run, parse_arguments(argv))


if __name__ == "__main__":
    # python -m cavmap_plot.check_cli: the command without its launcher, on any system.
    sys.exit(main())
