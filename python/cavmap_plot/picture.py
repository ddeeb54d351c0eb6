"""One picture of a map: the on-axis field, the field pattern, the transverse fields."""

import numpy as np
from matplotlib.backends.backend_agg import FigureCanvasAgg
from matplotlib.figure import Figure

from .mapfile import COMPONENTS
from .mesh import MapAxes

EX, EY, EZ, BX, BY = (COMPONENTS.index(name) for name in ("EX", "EY", "EZ", "BX", "BY"))
E_UNIT = "E / EMAX (dimensionless)"
B_UNIT = "H / EMAX ((A/m)/(MV/m))"
DPI = 100
# Margins and gaps in inches, whatever the size of the picture: room for the tick labels,
# the axis labels and the titles. A constrained layout would find them itself, but it draws
# every text twice to measure it, which takes longer than the whole picture.
MARGINS = {"left": 0.8, "right": 0.9, "bottom": 0.55, "top": 0.45, "across": 0.95, "down": 0.8}
TITLE_LINE = 0.25  # inches per line of the title, above the top margin
TITLE_SEPARATOR = "   ·   "
# Average width of a character of the title in inches (12 pt DejaVu Sans): enough to tell
# when a title of long file names needs a second line, without drawing it to measure.
TITLE_CHARACTER = 12 * 0.58 / 72


def _peak_plane(field, first, second):
    """Index of the plane where the transverse field made of two components is largest."""
    magnitude = np.hypot(field[..., first], field[..., second])
    magnitude = np.where(np.isfinite(magnitude), magnitude, 0.0)
    return int(np.argmax(magnitude.reshape(len(field), -1).max(axis=1)))


def _draw_axis_field(ax, field, where, table):
    row, column = where.axis
    r = float(np.hypot(where.x[column], where.y[row]))
    if where.unit:
        line = f"mesh line nearest the axis, {where.at('r', 'row', r, row)}"
    else:
        line = f"middle row and column, {row} and {column}"
    on_axis = field[:, row, column, EZ]
    ax.plot(where.z, on_axis, color="tab:blue", lw=1.5, label=f"map, {line}")
    if table is not None:
        # The dots hide small differences, so the largest one is given in numbers: the map
        # between its planes taken as linear, at the nodes within its z range.
        inside = (table.axis_z >= where.z[0]) & (table.axis_z <= where.z[-1])
        between_planes = np.interp(table.axis_z[inside], where.z, on_axis)
        difference = np.max(np.abs(between_planes - table.axis_ez[inside]), initial=0.0)
        ax.plot(table.axis_z, table.axis_ez, "o", ms=3, mfc="none", color="tab:red",
                label=f"{table.kind} table nodes, EZ / {table.emax:.6g}\n"
                f"largest difference from the map: {difference:.2g}")
    ax.axhline(0.0, color="0.6", lw=0.6)
    ax.set_xlabel(where.label("z", "plane from z min"))
    ax.set_ylabel("EZ / EMAX (dimensionless)")
    ax.set_title("On-axis EZ / EMAX")
    ax.legend(loc="best", fontsize="small")


def _draw_ez_pattern(fig, ax, field, where):
    column = where.axis[1]
    pattern = field[:, :, column, EZ].T  # rows up, planes across
    limit = float(np.nanmax(np.abs(pattern))) or 1.0
    mesh = ax.pcolormesh(where.z, where.y, pattern, shading="nearest", cmap="RdBu_r",
                         vmin=-limit, vmax=limit)
    fig.colorbar(mesh, ax=ax, label="EZ / EMAX (dimensionless)", fraction=0.08, pad=0.02)
    ax.set_xlabel(where.label("z", "plane from z min"))
    ax.set_ylabel(where.label("y", "row"))
    if where.unit:
        ax.set_title(f"EZ / EMAX in the plane {where.at('x', 'column', where.x[column], column)}")
    else:
        ax.set_title(f"EZ / EMAX in the plane of column {column}")


def _draw_transverse(ax, field, where, across, along, unit, title):
    """``across`` is drawn against x along the row through the axis, ``along`` against y
    along the column through it, on the plane where the two together peak."""
    row, column = where.axis
    plane = _peak_plane(field, across, along)
    across_name, along_name = COMPONENTS[across], COMPONENTS[along]
    ax.plot(where.x, field[plane, row, :, across], ".-", lw=1.2, ms=4,
            label=f"{across_name} against x, {where.at('y', 'row', where.y[row], row)}")
    ax.plot(where.y, field[plane, :, column, along], "x--", lw=1.0, ms=4,
            label=f"{along_name} against y, {where.at('x', 'column', where.x[column], column)}")
    ax.axhline(0.0, color="0.6", lw=0.6)
    ax.set_xlabel(where.label("x or y", "column or row"))
    ax.set_ylabel(unit)
    plane_name = where.at("z", "plane", where.z[plane], int(where.z[plane]))
    ax.set_title(f"{title}, {plane_name} (its peak)")
    ax.legend(loc="best", fontsize="small")


def draw_map(field, where, table=None, title=(), size=(1200, 900)):
    """Draw the four panels of a map.

    Parameters
    ----------
    field : numpy.ndarray
        float32, shape (99, 39, 39, 6), from ``read_map``.
    where : MapAxes
        Positions of the columns, rows and planes.
    table : TableNodes, optional
        The field table the map was made from; its on-axis nodes are drawn over the map's.
    title : sequence of str, optional
        Parts of the title (map, table, side); they go on two lines when one is too narrow.
    size : tuple of int, optional
        Width and height of the picture in pixels.

    Returns
    -------
    matplotlib.figure.Figure
        Attached to an Agg canvas, so it can be saved without a display.
    """
    order = np.argsort(where.z, kind="stable")  # planes by increasing z, whatever the side
    field = field[order]
    where = MapAxes(where.x, where.y, where.z[order], where.axis, where.unit)
    fig = Figure(figsize=(size[0] / DPI, size[1] / DPI), dpi=DPI)
    FigureCanvasAgg(fig)
    axes = fig.subplots(2, 2)
    _draw_axis_field(axes[0, 0], field, where, table)
    _draw_ez_pattern(fig, axes[0, 1], field, where)
    _draw_transverse(axes[1, 0], field, where, EX, EY, E_UNIT, "Transverse E")
    _draw_transverse(axes[1, 1], field, where, BY, BX, B_UNIT, "Transverse B")
    parts = [title] if isinstance(title, str) else list(title)
    title_lines = _title_lines(parts, size[0] / DPI)
    fig.suptitle("\n".join(title_lines))
    _fit_margins(fig, len(title_lines))
    return fig


def _title_lines(parts, width):
    """The title on one line, or the first part on a line of its own when that is too wide."""
    one_line = TITLE_SEPARATOR.join(parts)
    if len(parts) < 2 or len(one_line) * TITLE_CHARACTER <= width - 0.2:
        return [one_line]
    return [parts[0], TITLE_SEPARATOR.join(parts[1:])]


def _fit_margins(fig, title_lines):
    width, height = fig.get_size_inches()
    top = MARGINS["top"] + TITLE_LINE * title_lines
    panel_width = (width - MARGINS["left"] - MARGINS["right"] - MARGINS["across"]) / 2
    panel_height = (height - MARGINS["bottom"] - top - MARGINS["down"]) / 2
    fig.subplots_adjust(
        left=MARGINS["left"] / width,
        right=1 - MARGINS["right"] / width,
        bottom=MARGINS["bottom"] / height,
        top=1 - top / height,
        wspace=MARGINS["across"] / panel_width,
        hspace=MARGINS["down"] / panel_height,
    )


def save_picture(fig, path):
    """Write the figure as a PNG of the size it was drawn for."""
    fig.savefig(path, dpi=DPI, format="png")
