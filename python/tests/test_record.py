"""The record beside a map: the check and the picture take the table, side and offset from it."""

import csv
import json
import os
import re
import shutil
import subprocess

import numpy as np
import pytest

from cavmap_plot.cli import main as plot_main
from cavmap_plot.mesh import record_coordinates
from cavmap_plot.record import read_record
from conftest import CAVMAP, CAVMAP_CHECK, CAVMAP_PLOT, FIELDGEN, SAMPLE_TABLE, SAMPLES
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
    assert status == 3 and json.loads(printed.out)["finding_codes"]["record"] == [
        "record.table_not_the_records"]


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
    # The table as the map was made from it: nothing said, as the check finds nothing. The
    # sample is a whole cell, a structure of its own, never a half.
    assert drawn_title(monkeypatch, [bfm]) == (0, [bfm.name, "table tm011.txt (SHY)",
                                                   "side -1 (the structure as the table holds it)"])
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


def test_the_title_calls_a_half_cell_a_half_and_a_whole_structure_the_structure(
        sample_map, tmp_path, monkeypatch):
    folder = tmp_path / "titles"
    folder.mkdir()
    subprocess.run([str(FIELDGEN), "--half", "--output", str(folder / "half.txt")], check=True)
    for side in (-1, 1):
        subprocess.run([str(CAVMAP), "half.txt", "--side", str(side), "--no-asc"], cwd=folder,
                       check=True, capture_output=True)
        status, parts = drawn_title(monkeypatch, [folder / "half.txt.bfm"])
        assert status == 0
        assert parts[-1] == f"side {side} ({'downstream' if side == -1 else 'upstream'} half)"
    whole = sample_map(1)
    status, parts = drawn_title(monkeypatch, [whole.bfm])
    assert status == 0 and parts[-1] == "side 1 (the structure mirrored)"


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
    assert drawn["title"][1:] == ["table tm011.txt (SHY)", "side 1 (the structure mirrored)"]
    assert drawn["where"].z[0] > drawn["where"].z[-1]  # upstream: the first plane at z maximum


def shown_as_text(raw):
    """A name's bytes as the check shows them: each byte that is not UTF-8 as \\xE9."""
    text = raw.decode("utf-8", "backslashreplace")
    return re.sub(r"\\x([0-9a-f]{2})", lambda hex_digits: "\\x" + hex_digits[1].upper(), text)


@pytest.mark.parametrize("raw", [b"caf\xe9.txt", b"cell\x80 1.txt"], ids=["latin-1", "lone"])
def test_a_table_name_that_is_not_utf8_survives_every_json_text(tmp_path, raw):
    """json.load takes the record and every JSON text of the check, os.fsencode gives the name."""
    name = os.fsdecode(raw)  # Python's own form of such a name: a lone surrogate per byte
    shutil.copy(SAMPLES / SAMPLE_TABLE, tmp_path / name)
    shutil.copy(SAMPLES / SAMPLE_TABLE, tmp_path / "plain.txt")
    for table in (name, "plain.txt"):
        subprocess.run([str(CAVMAP), table, "--side", "-1"], cwd=tmp_path, check=True,
                       capture_output=True)

    with open(tmp_path / (name + ".bfm.json"), encoding="utf-8") as record_file:
        written = json.load(record_file)
    assert written["table"]["name"] == name
    assert os.fsencode(written["table"]["name"]) == raw
    assert read_record(tmp_path / (name + ".bfm")).table_path.is_file()

    def check(*arguments):
        run = subprocess.run([str(CAVMAP_CHECK), *arguments], cwd=tmp_path, capture_output=True)
        run.stdout.decode("utf-8")  # strictly: every text the check writes is UTF-8
        run.stderr.decode("utf-8")
        return run

    one = check(name + ".bfm", "--json", "--json-file", "one.json")
    assert one.returncode == 0, one.stderr
    assert json.loads(one.stdout)["table_file"] == name
    with open(tmp_path / "one.json", encoding="utf-8") as one_file:
        assert json.load(one_file)["map"] == name + ".bfm"

    several = check(name + ".bfm", "plain.txt.bfm", "--json-file", "all.json", "--csv", "all.csv")
    assert several.returncode == 0, several.stderr
    with open(tmp_path / "all.json", encoding="utf-8") as all_file:
        assert [figures["table_file"] for figures in json.load(all_file)] == [name, "plain.txt"]
    with open(tmp_path / "all.csv", encoding="utf-8", newline="") as csv_file:
        rows = list(csv.DictReader(csv_file))
    assert [row["map"] for row in rows] == [shown_as_text(raw) + ".bfm", "plain.txt.bfm"]
    assert shown_as_text(raw) in several.stdout.decode("utf-8")

    # The picture finds the table too, and names the picture as the check shows names.
    picture = subprocess.run([str(CAVMAP_PLOT), name + ".bfm", "--output", name + ".png"],
                             cwd=tmp_path, capture_output=True,
                             env={**os.environ, "CAVMAP_CHECK": str(CAVMAP_CHECK)})
    assert picture.returncode == 0, picture.stderr
    assert picture.stdout.decode("utf-8") == f"{shown_as_text(raw)}.png: 1200 x 900 pixels\n"
    assert (tmp_path / (name + ".png")).is_file()


def test_a_damaged_tables_bytes_quoted_by_the_check_leave_its_csv_and_json_valid(tmp_path):
    """The bad-input message quotes a value that is not UTF-8: json.load and csv.DictReader."""
    subprocess.run([str(FIELDGEN), "--format", "sf7", "--nr", "5", "--nz", "9", "--output",
                    str(tmp_path / "cell.sf7")], check=True, capture_output=True)
    subprocess.run([str(CAVMAP), "cell.sf7", "--side", "-1"], cwd=tmp_path, check=True,
                   capture_output=True)
    table = (tmp_path / "cell.sf7").read_bytes()
    row = table.index(b"  0.000000E+00  1.500000E+00")
    (tmp_path / "damaged.sf7").write_bytes(table[:row + 2] + b"\xb5" + table[row + 3:])
    run = subprocess.run([str(CAVMAP_CHECK), "cell.sf7.bfm", "cell.sf7.bfm", "--table",
                          "damaged.sf7", "--json-file", "all.json", "--csv", "all.csv"],
                         cwd=tmp_path, capture_output=True)
    assert run.returncode == 2
    assert '"\\xB5.000000E+00" is not a number' in run.stderr.decode("utf-8")
    with open(tmp_path / "all.json", encoding="utf-8") as all_file:
        errors = [item["error"] for item in json.load(all_file)]
    assert all('"\udcb5.000000E+00" is not a number' in error for error in errors)
    with open(tmp_path / "all.csv", encoding="utf-8", newline="") as csv_file:
        causes = [row["causes"] for row in csv.DictReader(csv_file)]
    assert all('"\\xB5.000000E+00" is not a number' in cause for cause in causes)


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
