"""Look at cavmap field maps: read a .bfm into numpy, place its mesh, check it, draw it.

>>> from cavmap_plot import read_map, mesh_coordinates, xaper_from_r_max
>>> field = read_map("tm011.txt.bfm")             # (99, 39, 39, 6) float32
>>> x, y, z = mesh_coordinates(xaper_from_r_max(6.0), 6.4, side=-1)
"""

from .field_table import read_table
from .mapfile import COMPONENTS, MapFormatError, read_map
from .mesh import mesh_coordinates, nearest_axis, xaper_from_r_max
from .table_text import FieldTable, TableFormatError

__all__ = [
    "COMPONENTS",
    "FieldTable",
    "MapFormatError",
    "TableFormatError",
    "mesh_coordinates",
    "nearest_axis",
    "read_map",
    "read_table",
    "xaper_from_r_max",
]
