"""Look at cavmap field maps: read a .bfm into numpy, place its mesh, check its structure, draw it.

>>> from cavmap_plot import read_map, mesh_coordinates, xaper_from_r_max
>>> field = read_map("tm011.txt.bfm")             # (99, 39, 39, 6) float32
>>> x, y, z = mesh_coordinates(xaper_from_r_max(6.0), 6.4, side=-1)

The names are imported when first used, so that ``python -m cavmap_plot`` can say in one
line what to install when this Python lacks numpy, before anything imports it.
"""

import importlib

_WHERE = {
    "COMPONENTS": "mapfile",
    "MapFormatError": "mapfile",
    "read_map": "mapfile",
    "mesh_coordinates": "mesh",
    "nearest_axis": "mesh",
    "xaper_from_r_max": "mesh",
    "MapRecord": "record",
    "RecordFormatError": "record",
    "read_record": "record",
}

__all__ = sorted(_WHERE)


def __getattr__(name):
    if name not in _WHERE:
        raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
    value = getattr(importlib.import_module(f".{_WHERE[name]}", __name__), name)
    globals()[name] = value
    return value


def __dir__():
    return sorted(set(globals()) | set(__all__))
