"""Reading the geometry and on-axis field of the three table formats."""

import re
import subprocess

import numpy as np
import pytest

from model.field_table import read_table
from model.table_text import TableFormatError
from conftest import FIELDGEN

# One mesh of 3 z lines by 2 r lines, z from 1 to 3 cm, r from 0 to 0.5 cm, in each format.
AXIS_EZ = [2.0, -4.0, 1.0]

SF7_HEADER = """\
Program SF7  7.17
Electromagnetic fields for a rectangular area with corners at:
(Zmin,Rmin) = ({z0},0.0)
(Zmax,Rmax) = ({z1},{r1})
Z and R increments:     2     1
Interpolated fields normalized to E0 =    0.1E+01 MV/m

      Z             R              Ez            Er            |E|           H
    ({unit})          ({unit})           (MV/m)        (MV/m)        (MV/m)        (A/m)
"""


def sf7(unit, scale):
    rows = [(1 + k, r, ez if r == 0 else 0.5) for r in (0, 0.5) for k, ez in enumerate(AXIS_EZ)]
    body = "".join(
        f"{z * scale:10.4f} {r * scale:10.4f} {ez:14.6E} 0.0 {abs(ez):12.4E} 7.0\n"
        for z, r, ez in rows
    )
    header = SF7_HEADER.format(z0=scale, z1=3 * scale, r1=0.5 * scale, unit=unit)
    return header + body + "\nStored energy\n"


T7 = (
    "1.0 3.0 2 /Zmin(cm), Zmax(cm), # of intervals\r\n"
    "100.0\r\n"
    "0.0, 0.5, 1\r\n"
    "2.0 0.0 2.0 /Ez Er E\r\n0.0 /H\r\n"
    "-0.4D+01 0.0 4.0 0.0\r\n"
    "1.0 0.0\r\n1.0 0.0\r\n"
    "0.5 0.1 0.5 7\r\n0.5 0.1 0.5 7\r\n0.5 0.1 0.5 7"
)

TABLES = {"SF7 in cm": ("SF7", sf7("cm", 1)), "SF7 in mm": ("SF7", sf7("mm", 10)), "T7": ("T7", T7)}


@pytest.mark.parametrize("case", TABLES, ids=list(TABLES))
def test_geometry_and_on_axis_field(tmp_path, case):
    kind, text = TABLES[case]
    path = tmp_path / "table.txt"
    path.write_bytes(text.encode())
    table = read_table(path)
    assert table.kind == kind
    assert (table.z_min, table.z_max, table.r_min, table.r_max) == (1.0, 3.0, 0.0, 0.5)
    assert np.allclose(table.axis_z, [1.0, 2.0, 3.0])
    assert table.emax == -4.0
    assert np.array_equal(table.axis_ez, np.float32(AXIS_EZ) / np.float32(-4.0))


SHY_WITHOUT_57 = """\
    ( 42)            1
    ( 43)            3
    ( 44)            1
    ( 45)            2
    ( 54)   1.0000E+00
    ( 55)   3.0000E+00
    ( 56)   0.0000E+00
   K   L        H-PH           Z          R           EZ           ER          |E|         B-PH
"""

BAD_TABLES = {
    "not a table": ("just some words\n", "not a field table cavmap reads"),
    "SHY without r maximum": (SHY_WITHOUT_57, "header parameter 57 is missing"),
    "SF7 magnetostatic": (sf7("cm", 1).replace("Ez            Er", "Bz            Br"),
                          "only RF tables with Ez, Er and H"),
    "SF7 in inches": (sf7("cm", 1).replace("(cm)", "(in)"), "lengths in (in)"),
    "SF7 cut short": (sf7("cm", 1).split("\n    (cm)")[0] + "\n    (cm) (cm)\n 1 0 2 0 2 0\n",
                      "row 2 has too few values"),
    "T7 cut short": (T7.split("-0.4D+01")[0], "T7 file ends within row 2"),
}


@pytest.mark.parametrize("case", BAD_TABLES, ids=list(BAD_TABLES))
def test_a_bad_table_is_refused_with_its_reason(tmp_path, case):
    text, reason = BAD_TABLES[case]
    path = tmp_path / "table.txt"
    path.write_text(text)
    with pytest.raises(TableFormatError, match=re.escape(reason)):
        read_table(path)


def test_shy_axis_nodes_do_not_depend_on_the_record_order(tmp_path):
    tables = []
    for order in ("r", "z"):
        path = tmp_path / f"{order}.txt"
        subprocess.run([str(FIELDGEN), "--nr", "5", "--nz", "9", "--rmax", "3", "--order", order,
                        "--output", str(path)], check=True)
        tables.append(read_table(path))
    by_r, by_z = tables
    assert (by_r.z_min, by_r.z_max, by_r.r_min, by_r.r_max) == (0.0, np.float32(6.4), 0.0, 3.0)
    assert np.allclose(by_r.axis_z, np.linspace(0.0, 6.4, 9), atol=1e-6)
    assert by_r.emax == 20.0 and by_r.axis_ez[0] == 1.0 and by_r.axis_ez[-1] == -1.0
    assert np.array_equal(by_r.axis_z, by_z.axis_z) and np.array_equal(by_r.axis_ez, by_z.axis_ez)
