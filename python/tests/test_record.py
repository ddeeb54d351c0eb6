"""The record beside a map: the check and the picture take the table, side and offset from it."""

import json
import shutil
import subprocess

import numpy as np
import pytest

from cavmap_plot.cli import main as plot_main
from cavmap_plot.mesh import record_coordinates
from cavmap_plot.record import read_record
from conftest import CAVMAP_CHECK
from model.conversion_rules import map_mesh
from model.field_grid import read_field_grid


class Printed:
    def __init__(self, out, err):
        self.out, self.err = out, err


def check_main(arguments):
    """cavmap-check, the C++ program, as a function of its arguments: (status, printed)."""
    run = subprocess.run([str(CAVMAP_CHECK), *map(str, arguments)], capture_output=True,
                         text=True)
    return run.returncode, Printed(run.stdout, run.stderr)


def run(main, arguments, capsys):
    if main is check_main:
        return check_main(arguments)
    try:
        status = main([str(argument) for argument in arguments])
    except SystemExit as stop:
        status = stop.code
    return status, capsys.readouterr()


def copy_of(made, folder):
    """The map, its record and its table in a folder of their own."""
    folder.mkdir()
    for path in (made.bfm, made.record, made.table):
        shutil.copy(path, folder)
    return folder / made.bfm.name, folder / made.table.name


def test_the_record_alone_gives_the_report_of_the_options(sample_map, capsys):
    made = sample_map(side=1, offset=0.5)  # neither is the default
    alone = run(check_main, [made.bfm], capsys)
    given = run(check_main, [made.bfm, "--table", made.table, "--side", 1, "--offset", 0.5],
                capsys)
    assert alone[0] == given[0] == 0
    first, *rest = alone[1].out.splitlines()
    assert first == (f"settings: table {made.table} (record), side 1 (record), offset 0.5 cm "
                     "(record), no frequency (none given or stated)")
    assert given[1].out.splitlines()[0].startswith(f"settings: table {made.table} (given), side 1 "
                                                   "(given), offset 0.5 cm (given)")
    assert rest == given[1].out.splitlines()[1:]
    assert rest[2].startswith(f"record: {made.record.name} (") and rest[2].endswith(
        "): the table's SHA-256 is the record's")


def test_the_records_mesh_is_the_checks(sample_map):
    made = sample_map(side=1, offset=0.5)
    record = read_record(made.bfm)
    mesh = map_mesh(read_field_grid(made.table), record.side, record.offset_cm)
    for mine, checked in zip(record_coordinates(record), (mesh.x, mesh.y, mesh.z)):
        assert np.array_equal(mine, checked)


def test_a_changed_table_is_a_finding(sample_map, tmp_path, capsys):
    bfm, table = copy_of(sample_map(), tmp_path / "changed")
    with open(table, "ab") as stream:
        stream.write(b"\n")  # a byte more: the same field, another file
    status, printed = run(check_main, [bfm], capsys)
    assert status == 3
    assert printed.out.endswith("\nverdict: 1 finding: the table has changed since the map was "
                                "made (its SHA-256 is not the record's); lengths not verified "
                                "(no frequency: give --frequency MHZ)\n")
    other = tmp_path / "other.txt"
    shutil.copy(table, other)
    status, printed = run(check_main, [bfm, "--table", other, "--json"], capsys)
    assert status == 3 and json.loads(printed.out)["findings"]["record"] == [
        "the table is not the one the map was made from (its SHA-256 is not the record's)"]


BAD_RECORDS = {
    "not JSON": ("{", "not JSON"),
    "side 2": (lambda record: record.update(side=2), "\"side\" is 2, not 1 or -1"),
    "no table": (lambda record: record.pop("table"), "no \"table\""),
    "offset not finite": (lambda record: record.update(offset_cm=None),
                          "the record's offset is not a finite number: give --offset"),
}


@pytest.mark.parametrize("case", BAD_RECORDS, ids=list(BAD_RECORDS))
def test_a_record_that_is_not_one_is_bad_input(sample_map, tmp_path, capsys, case):
    bfm, _ = copy_of(sample_map(), tmp_path / "bad")
    change, reason = BAD_RECORDS[case]
    record_file = tmp_path / "bad" / (bfm.name + ".json")
    if isinstance(change, str):
        record_file.write_text(change)
    else:
        record = json.loads(record_file.read_text())
        change(record)
        record_file.write_text(json.dumps(record))
    for main, program in ((check_main, "cavmap-check"), (plot_main, "cavmap-plot")):
        status, printed = run(main, [bfm], capsys)
        assert status == 2 and printed.err.count("\n") == 1
        assert printed.err.startswith(f"{program}: {record_file}: ") and reason in printed.err


def test_a_table_gone_is_bad_input_for_the_check_and_left_out_of_the_picture(
        sample_map, tmp_path, capsys):
    bfm, table = copy_of(sample_map(), tmp_path / "gone")
    table.unlink()
    status, printed = run(check_main, [bfm], capsys)
    assert status == 2 and printed.err == (f"cavmap-check: {table}: No such file or directory "
                                           "(the table its record names; give --table)\n")
    picture = tmp_path / "gone.png"
    status, printed = run(plot_main, [bfm, "-o", picture], capsys)
    assert status == 0 and picture.stat().st_size > 0
    assert printed.err == (f"cavmap-plot: {table}: the table the record names is not there: "
                           "the record places the mesh, without the table's nodes\n")
    status, printed = run(plot_main, ["--check", bfm], capsys)
    assert status == 0 and printed.out.startswith(f"{bfm}: a well-formed map\n")
    assert printed.err == f"cavmap-plot: {table}: the table the record names is not there\n"


def drawn_title(monkeypatch, arguments):
    """The parts of the picture's title that cavmap-plot would draw, and its status."""
    drawn = {}
    monkeypatch.setattr("cavmap_plot.picture.save_picture", lambda fig, path: None)
    monkeypatch.setattr("cavmap_plot.picture.draw_map",
                        lambda field, where, table, title, size: drawn.update(title=title))
    status = plot_main([str(argument) for argument in arguments])
    return status, drawn.get("title")


def test_a_changed_table_is_drawn_and_said_so_on_stderr_and_in_the_title(
        sample_map, tmp_path, capsys, monkeypatch):
    bfm, table = copy_of(sample_map(), tmp_path / "drawn")
    other = tmp_path / "drawn" / "other.txt"
    shutil.copy(table, other)
    # The table as the map was made from it: nothing said, as the check finds nothing.
    assert drawn_title(monkeypatch, [bfm]) == (0, [bfm.name, "table tm011.txt (SHY)",
                                                   "side -1 (downstream half)"])
    assert run(plot_main, ["--check", bfm], capsys)[1].err == ""
    assert run(plot_main, ["--check", bfm, "--table", other], capsys)[1].err == ""
    capsys.readouterr()

    with open(table, "r+b") as stream:
        stream.seek(100)
        byte = stream.read(1)
        stream.seek(100)
        stream.write(b"X" if byte != b"X" else b"Y")  # one byte: another file
    with open(other, "ab") as stream:
        stream.write(b"\n")
    changed = "the table has changed since the map was made (its SHA-256 is not the record's)"
    not_its_own = ("the table is not the one the map was made from (its SHA-256 is not the "
                   "record's)")
    for arguments, path, words, title in (
            ([bfm], table, changed, "table tm011.txt (SHY), changed since the map was made"),
            ([bfm, "--table", table], table, changed,
             "table tm011.txt (SHY), changed since the map was made"),
            ([bfm, "--table", other], other, not_its_own,
             "table other.txt (SHY), not the one the map was made from")):
        status, parts = drawn_title(monkeypatch, arguments)
        printed = capsys.readouterr()
        assert status == 0 and parts[1] == title
        assert printed.err == (f"cavmap-plot: {path}: {words}: its nodes are drawn as the table "
                               "is now\n")
        status, printed = run(plot_main, ["--check", *arguments], capsys)
        assert status == 0 and printed.out.startswith(f"{bfm}: a well-formed map\n")
        assert printed.err == f"cavmap-plot: {path}: {words}\n"
    # The check, reading the same table, calls it a finding.
    status, printed = run(check_main, [bfm], capsys)
    assert status == 3 and changed in printed.out


def test_the_picture_takes_side_and_table_from_the_record(sample_map, monkeypatch):
    from cavmap_plot import cli

    made = sample_map(side=1)
    drawn = {}
    monkeypatch.setattr("cavmap_plot.picture.save_picture", lambda fig, path: None)
    monkeypatch.setattr("cavmap_plot.picture.draw_map",
                        lambda field, where, table, title, size: drawn.update(
                            where=where, table=table, title=title))
    assert cli.main([str(made.bfm)]) == 0
    assert drawn["where"].unit == "cm" and drawn["table"].kind == "SHY"
    assert drawn["title"][1:] == ["table tm011.txt (SHY)", "side 1 (upstream half)"]
    assert drawn["where"].z[0] > drawn["where"].z[-1]  # upstream: the first plane at z maximum


@pytest.mark.parametrize("output, recorded", [
    ("sub/named", "../tm011.txt"),
    ("../named", "tables/tm011.txt"),
])
def test_maps_named_elsewhere_lead_the_reader_back_to_their_table(tmp_path, output, recorded):
    from conftest import CAVMAP, SAMPLES, SAMPLE_TABLE
    tables = tmp_path / "tables"
    (tables / "sub").mkdir(parents=True)
    shutil.copy(SAMPLES / SAMPLE_TABLE, tables)
    subprocess.run([str(CAVMAP), SAMPLE_TABLE, "--side", "1", "--no-asc", "--output", output],
                   cwd=tables, capture_output=True, check=True)
    record = read_record(tables / f"{output}.bfm")
    assert record.table_name == recorded
    assert record.table_path.resolve() == (tables / SAMPLE_TABLE).resolve()
    # Taken as it stands: an absolute name is the table's own place.
    text = json.loads((tables / f"{output}.bfm.json").read_text())
    text["table"]["name"] = str(tables / SAMPLE_TABLE)
    (tables / f"{output}.bfm.json").write_text(json.dumps(text, indent=2))
    assert read_record(tables / f"{output}.bfm").table_path == tables / SAMPLE_TABLE
