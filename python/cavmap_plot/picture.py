"""One picture of a map: the on-axis field, the field pattern, the transverse fields."""

import numpy as np
from matplotlib.backends.backend_agg import FigureCanvasAgg
from matplotlib.figure import Figure

from .mapfile import COMPONENTS
from .mesh import MapAxes

EX, EY, EZ, BX, BY = (COMPONENTS.index(name) for name in ("EX", "EY", "EZ", "BX", "BY"))
B_UNIT = "(A/m)/(MV/m)"
LAYOUT = {"left": 0.07, "right": 0.97, "bottom": 0.07, "top": 0.91, "wspace": 0.22, "hspace": 0.32}


def _peak_plane(field, first, second):
    """Index of the plane where the transverse field made of two components is largest."""
    magnitude = np.hypot(field[..., first], field[..., second])
    magnitude = np.where(np.isfinite(magnitude), magnitude, 0.0)
    return int(np.argmax(magnitude.reshape(len(field), -1).max(axis=1)))


def _draw_axis_field(ax, field, where, table):
    row, column = where.axis
    ax.plot(where.z, field[:, row, column, EZ], color="tab:blue", lw=1.5, label="map")
    if table is not None:
        ax.plot(table.axis_z, table.axis_ez, "o", ms=3, mfc="none", color="tab:red",
                label=f"{table.kind} table nodes, EZ / {table.emax:.6g}")
    ax.axhline(0.0, color="0.6", lw=0.6)
    ax.set_xlabel(where.label("z", "plane"))
    ax.set_ylabel("EZ / EMAX (dimensionless)")
    ax.set_title("On-axis EZ / EMAX")
    ax.legend(loc="best", fontsize="small")


def _draw_ez_pattern(fig, ax, field, where):
    pattern = field[:, :, where.axis[1], EZ].T  # rows up, planes across
    limit = float(np.nanmax(np.abs(pattern))) or 1.0
    mesh = ax.pcolormesh(where.z, where.y, pattern, shading="nearest", cmap="RdBu_r",
                         vmin=-limit, vmax=limit)
    fig.colorbar(mesh, ax=ax, label="EZ / EMAX (dimensionless)")
    ax.set_xlabel(where.label("z", "plane"))
    ax.set_ylabel(where.label("y", "row"))
    ax.set_title("EZ / EMAX in the plane x = 0")


def _draw_transverse(ax, field, where, across, along, unit, title):
    """``across`` is plotted against x on the row through the axis, ``along`` against y."""
    row, column = where.axis
    plane = _peak_plane(field, across, along)
    position = f"{where.z[plane]:.4g} {where.unit}" if where.unit else f"{where.z[plane]:.0f}"
    across_name, along_name = COMPONENTS[across], COMPONENTS[along]
    ax.plot(where.x, field[plane, row, :, across], ".-", lw=1.2, ms=4,
            label=f"{across_name} against x (y = 0)")
    ax.plot(where.y, field[plane, :, column, along], "x--", lw=1.0, ms=4,
            label=f"{along_name} against y (x = 0)")
    ax.axhline(0.0, color="0.6", lw=0.6)
    ax.set_xlabel(where.label("x or y", "column or row"))
    ax.set_ylabel(f"{across_name}, {along_name} {unit}")
    ax.set_title(f"{title}, plane at z = {position}")
    ax.legend(loc="best", fontsize="small")


def draw_map(field, where, table=None, title=""):
    """Draw the four panels of a map.

    Parameters
    ----------
    field : numpy.ndarray
        float32, shape (99, 39, 39, 6), from ``read_map``.
    where : MapAxes
        Positions of the columns, rows and planes.
    table : FieldTable, optional
        The field table the map was made from; its on-axis nodes are drawn over the map's.
    title : str, optional

    Returns
    -------
    matplotlib.figure.Figure
        Attached to an Agg canvas, so it can be saved without a display.
    """
    order = np.argsort(where.z, kind="stable")  # planes by increasing z, whatever the side
    field = field[order]
    where = MapAxes(where.x, where.y, where.z[order], where.axis, where.unit)
    fig = Figure()
    FigureCanvasAgg(fig)
    # Fixed margins: a constrained layout would draw every text twice to measure it, which
    # would take more time than the whole picture.
    axes = fig.subplots(2, 2, gridspec_kw=LAYOUT)
    _draw_axis_field(axes[0, 0], field, where, table)
    _draw_ez_pattern(fig, axes[0, 1], field, where)
    _draw_transverse(axes[1, 0], field, where, EX, EY, "/ EMAX (dimensionless)",
                     "Transverse E at its peak")
    _draw_transverse(axes[1, 1], field, where, BY, BX, f"/ EMAX {B_UNIT}",
                     "Transverse B at its peak")
    fig.suptitle(title)
    return fig


def save_picture(fig, path, width, height):
    """Write the figure as a PNG of exactly ``width`` x ``height`` pixels."""
    dpi = 100
    fig.set_size_inches(width / dpi, height / dpi)
    fig.savefig(path, dpi=dpi, format="png")
