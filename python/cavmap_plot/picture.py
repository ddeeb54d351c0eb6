"""One picture of a map: the on-axis field, the field pattern, the transverse fields, and
(where the check gives it) the RF focusing and the energy gain over a whole turn of phase.

Along the axis the picture uses the map's own coordinate s, the one the tracker uses: 0 at
the map's first plane and the length at its last, in the order the tracker meets them. For
side -1 the first plane is the table's z minimum, for side 1 its z maximum; the table's z
is given beside s (on the on-axis panel's upper scale and where a plane is named), to find
the place in the table.
"""

import numpy as np
from matplotlib.backends.backend_agg import FigureCanvasAgg
from matplotlib.figure import Figure

from .mapfile import COMPONENTS
from .mesh import MapAxes
from .names import shown_as_text

EX, EY, EZ, BX, BY = (COMPONENTS.index(name) for name in ("EX", "EY", "EZ", "BX", "BY"))
E_UNIT = "E / EMAX (dimensionless)"
H_UNIT = "H / EMAX ((A/m)/(MV/m))"
# The map's fourth and fifth components hold Hx and Hy (the file's BX and BY).
H_NAMES = {BX: "HX", BY: "HY"}
DPI = 100
# Margins and gaps in inches, whatever the size of the picture: room for the tick labels,
# the axis labels and the titles. A constrained layout would find them itself, but it draws
# every text twice to measure it, which takes longer than the whole picture.
MARGINS = {"left": 0.8, "right": 0.9, "bottom": 0.55, "top": 0.45, "across": 0.95, "down": 0.8}
TITLE_LINE = 0.25  # inches per line of the title, above the top margin
TABLE_Z_SCALE = 0.4  # inches above the on-axis panel for its scale of the table's z
TITLE_SEPARATOR = "   ·   "
# Average width of a character of the title in inches (12 pt DejaVu Sans): enough to tell
# when a title of long file names needs a second line, without drawing it to measure.
TITLE_CHARACTER = 12 * 0.58 / 72


def _peak_plane(field, first, second):
    """Index of the plane where the transverse field made of two components is largest."""
    magnitude = np.hypot(field[..., first], field[..., second])
    magnitude = np.where(np.isfinite(magnitude), magnitude, 0.0)
    return int(np.argmax(magnitude.reshape(len(field), -1).max(axis=1)))


class _Along:
    """The map's coordinate s of each plane, and the table's z of any s.

    ``s`` is 0 at the map's first plane and increases in the order of the file, which is
    the order the tracker meets the planes; with mesh indices it counts the planes.
    """

    def __init__(self, where):
        z = np.asarray(where.z, np.float64)
        self.first = z[0]
        self.direction = -1.0 if len(z) > 1 and z[-1] < z[0] else 1.0
        self.s = np.abs(z - self.first)
        self.unit = where.unit

    def s_of(self, z):
        return (np.asarray(z, np.float64) - self.first) * self.direction

    def z_of(self, s):
        return self.first + self.direction * np.asarray(s, np.float64)

    def label(self):
        if self.unit:
            return f"s ({self.unit}), from the map's first plane in the tracker's order"
        return "plane in the tracker's order, from 0 (mesh index)"

    def at(self, index):
        """Where a plane lies: ``s = 3.2 cm (table z = 53.2 cm)``, or ``plane 19``."""
        if not self.unit:
            return f"plane {index} in the tracker's order"
        s = self.s[index]
        return f"s = {s:.4g} {self.unit} (table z = {self.z_of(s):.4g} {self.unit})"


def _draw_axis_field(ax, field, where, along, table):
    row, column = where.axis
    r = float(np.hypot(where.x[column], where.y[row]))
    if where.unit:
        line = f"mesh line nearest the axis, {where.at('r', 'row', r, row)}"
    else:
        line = f"middle row and column, {row} and {column}"
    on_axis = field[:, row, column, EZ]
    ax.plot(along.s, on_axis, color="tab:blue", lw=1.5, label=f"map, {line}")
    if table is not None:
        # The dots hide small differences, so the largest one is given in numbers: the map
        # between its planes taken as linear, at the nodes within its range.
        node_s = along.s_of(table.axis_z)
        inside = (node_s >= along.s[0]) & (node_s <= along.s[-1])
        between_planes = np.interp(node_s[inside], along.s, on_axis)
        difference = np.max(np.abs(between_planes - table.axis_ez[inside]), initial=0.0)
        ax.plot(node_s, table.axis_ez, "o", ms=3, mfc="none", color="tab:red",
                label=f"{table.kind} table nodes, EZ / {table.emax:.6g}\n"
                f"largest difference from the map: {difference:.2g}")
    ax.axhline(0.0, color="0.6", lw=0.6)
    ax.set_xlabel(along.label())
    if along.unit:
        table_z = ax.secondary_xaxis("top", functions=(along.z_of, along.s_of))
        table_z.set_xlabel(f"the table's z ({along.unit})", fontsize="small", labelpad=2)
        table_z.tick_params(labelsize="small")
    ax.set_ylabel("EZ / EMAX (dimensionless)")
    ax.set_title("On-axis EZ / EMAX")
    ax.legend(loc="best", fontsize="small")


def _draw_ez_pattern(fig, ax, field, where, along):
    column = where.axis[1]
    pattern = field[:, :, column, EZ].T  # rows up, planes across
    limit = float(np.nanmax(np.abs(pattern))) or 1.0
    mesh = ax.pcolormesh(along.s, where.y, pattern, shading="nearest", cmap="RdBu_r",
                         vmin=-limit, vmax=limit)
    fig.colorbar(mesh, ax=ax, label="EZ / EMAX (dimensionless)", fraction=0.08, pad=0.02)
    ax.set_xlabel(along.label())
    ax.set_ylabel(where.label("y", "row"))
    if where.unit:
        ax.set_title(f"EZ / EMAX in the plane {where.at('x', 'column', where.x[column], column)}")
    else:
        ax.set_title(f"EZ / EMAX in the plane of column {column}")


def _scan_values(values):
    """A list of the check's JSON as floats, NaN where it holds null."""
    return np.array([np.nan if value is None else value for value in values], np.float64)


def _mark_phases(ax, focusing):
    """The crest (delta = 0) as a line, the section's three phases as dotted lines."""
    for delta in focusing["delta_deg"]:
        if delta != 0:
            ax.axvline(delta, color="0.5", lw=0.8, ls=":")
    ax.axvline(0.0, color="tab:green", lw=1.0, label="crest (δ = 0)")
    ax.axhline(0.0, color="0.6", lw=0.6)
    ax.set_xlim(-180, 180)
    ax.set_xticks(np.arange(-180, 181, 90))
    ax.set_xlabel("δ, the phase from the crest (deg)")


def _draw_focusing(ax, focusing):
    """The kick per offset against delta: map and table on the same axes, the closed form."""
    scan = focusing["scan"]
    delta = np.asarray(scan["delta_deg"], np.float64)
    ax.plot(delta, _scan_values(scan["kick_mev_per_cm"]), color="tab:blue", lw=1.5,
            label="map")
    ax.plot(delta, _scan_values(scan["kick_table_mev_per_cm"]), "o", ms=3, mfc="none",
            color="tab:red", label="table")
    ax.plot(delta, _scan_values(scan["kick_paraxial_mev_per_cm"]), "--", color="0.35", lw=1,
            label="paraxial closed form")
    ax.plot(focusing["delta_deg"], _scan_values(focusing["kick_mev_per_cm"]), "s", ms=5,
            color="tab:blue", label="δ = −90°, 0°, +90°")
    _mark_phases(ax, focusing)
    ax.set_ylabel("kick (MeV per cm of offset)")
    ax.set_title(f"RF focusing at x = {focusing['offsets_cm'][0]:.3g} cm"
                 f" (step {scan['step_deg']}°; > 0 away from the axis)")
    ax.legend(loc="best", fontsize="small")


def _draw_gain(ax, focusing):
    """The particle's energy gain against delta, on the path the kick is taken along."""
    scan = focusing["scan"]
    delta = np.asarray(scan["delta_deg"], np.float64)
    gain = _scan_values(scan["gain_mev"])
    ax.plot(delta, gain, color="tab:purple", lw=1.5, label="energy gain")
    phases = np.searchsorted(delta, focusing["delta_deg"])
    ax.plot(delta[phases], gain[phases], "s", ms=5, color="tab:purple",
            label="δ = −90°, 0°, +90°")
    _mark_phases(ax, focusing)
    ax.set_ylabel("energy gain (MeV)")
    ax.set_title("Energy gain over a whole turn")
    ax.legend(loc="best", fontsize="small")


def _draw_transverse(ax, field, where, planes, across, up, unit, title):
    """``across`` is drawn against x along the row through the axis, ``up`` against y
    along the column through it, on the plane where the two together peak."""
    row, column = where.axis
    plane = _peak_plane(field, across, up)
    across_name = H_NAMES.get(across, COMPONENTS[across])
    up_name = H_NAMES.get(up, COMPONENTS[up])
    ax.plot(where.x, field[plane, row, :, across], ".-", lw=1.2, ms=4,
            label=f"{across_name} against x, {where.at('y', 'row', where.y[row], row)}")
    ax.plot(where.y, field[plane, :, column, up], "x--", lw=1.0, ms=4,
            label=f"{up_name} against y, {where.at('x', 'column', where.x[column], column)}")
    ax.axhline(0.0, color="0.6", lw=0.6)
    ax.set_xlabel(where.label("x or y", "column or row"))
    ax.set_ylabel(unit)
    ax.set_title(f"{title}, {planes.at(plane)} (its peak)")
    ax.legend(loc="best", fontsize="small")


def draw_map(field, where, table=None, title=(), size=(1200, 900)):
    """Draw the four panels of a map.

    Parameters
    ----------
    field : numpy.ndarray
        float32, shape (99, 39, 39, 6), from ``read_map``.
    where : MapAxes
        Positions of the columns, rows and planes, the planes in the file's order (the
        tracker's); the picture gives them as s from the first plane.
    table : TableNodes, optional
        The field table the map was made from; its on-axis nodes are drawn over the map's.
        Where it holds the check's RF focusing (``focusing``), a third row draws the kick
        per offset and the energy gain against the phase from the crest over a whole turn.
    title : sequence of str, optional
        Parts of the title (map, table, side); they go on two lines when one is too narrow.
    size : tuple of int, optional
        Width and height of the picture in pixels.

    Returns
    -------
    matplotlib.figure.Figure
        Attached to an Agg canvas, so it can be saved without a display.
    """
    along = _Along(where)
    fig = Figure(figsize=(size[0] / DPI, size[1] / DPI), dpi=DPI)
    FigureCanvasAgg(fig)
    focusing = getattr(table, "focusing", None)
    rows = 3 if focusing else 2
    axes = fig.subplots(rows, 2)
    _draw_axis_field(axes[0, 0], field, where, along, table)
    _draw_ez_pattern(fig, axes[0, 1], field, where, along)
    _draw_transverse(axes[1, 0], field, where, along, EX, EY, E_UNIT, "Transverse E")
    _draw_transverse(axes[1, 1], field, where, along, BY, BX, H_UNIT, "Transverse H")
    if focusing:
        _draw_focusing(axes[2, 0], focusing)
        _draw_gain(axes[2, 1], focusing)
    parts = [title] if isinstance(title, str) else list(title)
    title_lines = _title_lines(parts, size[0] / DPI)
    fig.suptitle(shown_as_text("\n".join(title_lines)))
    _fit_margins(fig, len(title_lines), TABLE_Z_SCALE if along.unit else 0.0, rows)
    return fig


def _title_lines(parts, width):
    """The title on one line, or the first part on a line of its own when that is too wide."""
    one_line = TITLE_SEPARATOR.join(parts)
    if len(parts) < 2 or len(one_line) * TITLE_CHARACTER <= width - 0.2:
        return [one_line]
    return [parts[0], TITLE_SEPARATOR.join(parts[1:])]


def _fit_margins(fig, title_lines, scale_above=0.0, rows=2):
    width, height = fig.get_size_inches()
    top = MARGINS["top"] + TITLE_LINE * title_lines + scale_above
    panel_width = (width - MARGINS["left"] - MARGINS["right"] - MARGINS["across"]) / 2
    panel_height = (height - MARGINS["bottom"] - top - MARGINS["down"] * (rows - 1)) / rows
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
