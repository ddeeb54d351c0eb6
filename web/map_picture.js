// The picture of a map, drawn in the page from the binary map's bytes: the on-axis EZ / EMAX
// along the map, EZ / EMAX in the plane x = 0, and the transverse E and H through the axis
// on the plane where each peaks. Along the map it is drawn in the tracker's coordinate s: 0
// at the map's first plane, the map's length at its last, in the order the tracker meets
// them (for the upstream half, side 1, the table's largest z comes first). A reader of the
// map's bytes, where the points lie, a small plotting kit on a canvas, and one function per
// panel.
'use strict';

const MAP_PLANES = 99;
const MAP_ROWS = 39;
const MAP_COLUMNS = 39;
// The map's last three components hold the magnetic field H (not B) divided by EMAX.
const COMPONENTS = ['EX', 'EY', 'EZ', 'HX', 'HY', 'HZ'];
const [EX, EY, EZ, HX, HY] = [0, 1, 2, 3, 4];
const MAP_RECORDS = MAP_PLANES * MAP_ROWS * MAP_COLUMNS; // 150579
// One framed record: a length word, the six components, the length word again, in the byte
// order of the machine that wrote the map.
const RECORD_BYTES = 32;
const RECORD_DATA_BYTES = 24;
const MAP_BYTES = MAP_RECORDS * RECORD_BYTES; // 4818528
const E_UNIT = 'E / EMAX (dimensionless)';
const H_UNIT = 'H / EMAX ((A/m)/(MV/m))';

class MapFormatError extends Error {}

// The binary map's components as a Float32Array of 99 x 39 x 39 x 6 values in file order:
// plane (in the side's order), row (y), column (x), component (EX, EY, EZ, HX, HY, HZ).
function readMap(bytes) {
  if (bytes.length !== MAP_BYTES) {
    throw new MapFormatError(`${bytes.length} bytes, where a map has ${MAP_BYTES}`);
  }
  // The records as 32-bit words, turned to this machine's byte order where the map's differs
  // (its first word, the length 24, tells which it is).
  const words = new Uint32Array(MAP_BYTES / 4);
  const wordBytes = new Uint8Array(words.buffer);
  wordBytes.set(bytes);
  if (words[0] !== RECORD_DATA_BYTES) {
    for (let at = 0; at < MAP_BYTES; at += 4) {
      [wordBytes[at], wordBytes[at + 1], wordBytes[at + 2], wordBytes[at + 3]] =
        [wordBytes[at + 3], wordBytes[at + 2], wordBytes[at + 1], wordBytes[at]];
    }
  }
  const reals = new Float32Array(words.buffer);
  const wordsPerRecord = RECORD_BYTES / 4;
  const field = new Float32Array(MAP_RECORDS * 6);
  for (let record = 0; record < MAP_RECORDS; ++record) {
    const at = record * wordsPerRecord;
    if (words[at] !== RECORD_DATA_BYTES || words[at + wordsPerRecord - 1] !== RECORD_DATA_BYTES) {
      throw new MapFormatError(`record ${record + 1} is not framed by the length word 24`);
    }
    for (let component = 0; component < 6; ++component) {
      field[record * 6 + component] = reals[at + 1 + component];
    }
  }
  return field;
}

function fieldAt(field, plane, row, column, component) {
  return field[((plane * MAP_ROWS + row) * MAP_COLUMNS + column) * 6 + component];
}

// first + step x index, rounded to single precision as the conversion places its points.
function steps(first, step, count) {
  return Array.from({ length: count }, (_, index) => Math.fround(step * index + first));
}

function nearestToZero(values) {
  let best = 0;
  values.forEach((value, index) => {
    if (Math.abs(value) < Math.abs(values[best])) best = index;
  });
  return best;
}

// Where the map's columns, rows and planes lie: in cm from the record's mesh, or as mesh
// indices when there is no record. The planes are in file order, which is the tracker's:
// s is the distance from the first plane, z the table's coordinate of each (the downstream
// half, side -1, has its planes from the table's z minimum up, the upstream half, side 1,
// from its z maximum down).
function mapAxes(record, side) {
  const planeNumbers = Array.from({ length: MAP_PLANES }, (_, n) =>
    side === 1 ? MAP_PLANES - n : n + 1);
  const mesh = record && record.mesh_cm;
  if (mesh && mesh.x && mesh.y && mesh.z && [mesh.x[0], mesh.x[2], mesh.y[0], mesh.y[2],
    mesh.z[0], mesh.z[2]].every(Number.isFinite)) {
    const x = steps(mesh.x[0], mesh.x[2], MAP_COLUMNS);
    const y = steps(mesh.y[0], mesh.y[2], MAP_ROWS);
    const zByPlane = steps(mesh.z[0], mesh.z[2], MAP_PLANES);
    const z = planeNumbers.map((number) => zByPlane[number - 1]);
    const s = steps(0, Math.abs(mesh.z[2]), MAP_PLANES);
    return { x, y, z, s, axis: [nearestToZero(y), nearestToZero(x)], unit: 'cm' };
  }
  const indices = (count) => Array.from({ length: count }, (_, n) => n + 1);
  return {
    x: indices(MAP_COLUMNS),
    y: indices(MAP_ROWS),
    z: planeNumbers,
    s: indices(MAP_PLANES),
    axis: [(MAP_ROWS - 1) / 2, (MAP_COLUMNS - 1) / 2],
    unit: null,
  };
}

function axisLabel(axes, name, indexName) {
  return axes.unit ? `${name} (${axes.unit})` : `${indexName} (mesh index)`;
}

// The axis along the map.
function sLabel(axes) {
  return axes.unit ? `s (${axes.unit}), the tracker's coordinate`
    : 'plane in the tracker\'s order (mesh index)';
}

function placeName(axes, name, indexName, value, index) {
  if (!axes.unit) return `${indexName} ${index}`;
  return `${name} = ${shortNumber(value)} ${axes.unit}`;
}

function shortNumber(value) {
  const shown = Math.abs(value) < 1e-6 ? 0 : value; // a few 1e-8 off the axis is on it
  return String(Number(shown.toPrecision(4)));
}

// A plane by its s, with the table's z beside it to find it in the table.
function planePlace(axes, plane) {
  if (!axes.unit) return `plane ${plane + 1} of the tracker's ${MAP_PLANES}`;
  return `s = ${shortNumber(axes.s[plane])} cm (table z = ${shortNumber(axes.z[plane])} cm)`;
}

// How s lies on the table's z, for the picture's heading.
function sAlongTable(axes) {
  if (!axes.unit) return 'no record: planes by mesh index in the tracker\'s order';
  const last = MAP_PLANES - 1;
  return `s = 0 at the table's z = ${shortNumber(axes.z[0])} cm, ` +
    `s = ${shortNumber(axes.s[last])} cm at z = ${shortNumber(axes.z[last])} cm`;
}

// --- A small plotting kit ---

const COLOURS = { blue: '#1f77b4', orange: '#ff7f0e', grey: '#999999', text: '#1a1a1a' };
const FONT = '12px system-ui, -apple-system, "Segoe UI", Roboto, sans-serif';
const LEGEND_ROW = 17; // pixels
const LEGEND_GAP = 6;
const TITLE_FONT = '600 13px system-ui, -apple-system, "Segoe UI", Roboto, sans-serif';

// Round tick positions covering [low, high]: steps of 1, 2 or 5 times a power of ten.
function ticks(low, high, most = 6) {
  if (!(high > low)) return [low];
  const rough = (high - low) / most;
  const power = 10 ** Math.floor(Math.log10(rough));
  const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= rough);
  const result = [];
  for (let t = Math.ceil(low / step) * step; t <= high + step * 1e-9; t += step) {
    result.push(Math.abs(t) < step * 1e-9 ? 0 : t);
  }
  return result;
}

function tickText(value) {
  return String(Number(value.toPrecision(6)));
}

// The range of the values, with a margin.
function extent(values) {
  let low = Infinity;
  let high = -Infinity;
  for (const value of values) {
    if (Number.isFinite(value)) {
      low = Math.min(low, value);
      high = Math.max(high, value);
    }
  }
  if (low === Infinity) return [-1, 1];
  if (low === high) return [low - 1, high + 1];
  const margin = (high - low) * 0.05;
  return [low - margin, high + margin];
}

// A canvas sized to its box on the screen, sharp on any pixel density, with a plot area
// inside margins for the labels.
class Panel {
  constructor(canvas, { right = 16 } = {}) {
    const ratio = window.devicePixelRatio || 1;
    const box = canvas.getBoundingClientRect();
    this.width = Math.max(box.width, 280);
    this.height = Math.max(box.height, 220);
    canvas.width = Math.round(this.width * ratio);
    canvas.height = Math.round(this.height * ratio);
    this.context = canvas.getContext('2d');
    this.context.scale(ratio, ratio);
    this.context.clearRect(0, 0, this.width, this.height);
    this.area = { left: 64, top: 30, right: this.width - right, bottom: this.height - 44 };
    // The points drawn so far, on the canvas, where the legend should not go.
    this.drawn = [];
  }

  // With room above the values for a legend of `legendRows` lines, where no corner of the
  // plot may be free of them.
  setRanges(xRange, yRange, legendRows = 0) {
    this.xRange = xRange;
    this.yRange = yRange;
    if (legendRows) {
      const room = LEGEND_ROW * legendRows + 2 * LEGEND_GAP;
      const height = this.area.bottom - this.area.top;
      const [low, high] = yRange;
      this.yRange = [low, high + ((high - low) * room) / Math.max(height - room, 1)];
    }
  }

  px(x) {
    const { left, right } = this.area;
    return left + ((x - this.xRange[0]) / (this.xRange[1] - this.xRange[0])) * (right - left);
  }

  py(y) {
    const { top, bottom } = this.area;
    return bottom - ((y - this.yRange[0]) / (this.yRange[1] - this.yRange[0])) * (bottom - top);
  }

  text(value, x, y, { align = 'center', baseline = 'middle', font = FONT, angle = 0 } = {}) {
    const c = this.context;
    c.save();
    c.font = font;
    c.fillStyle = COLOURS.text;
    c.textAlign = align;
    c.textBaseline = baseline;
    c.translate(x, y);
    c.rotate(angle);
    c.fillText(value, 0, 0);
    c.restore();
  }

  // The frame, the ticks with their values, the axis labels and the title.
  frame(xLabel, yLabel, title) {
    const c = this.context;
    const { left, top, right, bottom } = this.area;
    c.strokeStyle = '#444';
    c.lineWidth = 1;
    c.strokeRect(left + 0.5, top + 0.5, right - left, bottom - top);
    for (const t of this.xTicks || ticks(...this.xRange)) {
      const x = Math.round(this.px(t)) + 0.5;
      c.beginPath();
      c.moveTo(x, bottom);
      c.lineTo(x, bottom + 4);
      c.stroke();
      this.text(tickText(t), x, bottom + 6, { baseline: 'top' });
    }
    for (const t of ticks(...this.yRange, 5)) {
      const y = Math.round(this.py(t)) + 0.5;
      c.beginPath();
      c.moveTo(left - 4, y);
      c.lineTo(left, y);
      c.stroke();
      this.text(tickText(t), left - 6, y, { align: 'right' });
    }
    this.text(xLabel, (left + right) / 2, this.height - 6, { baseline: 'bottom' });
    this.text(yLabel, 12, (top + bottom) / 2, { angle: -Math.PI / 2 });
    this.text(title, (left + right) / 2, 8, { baseline: 'top', font: TITLE_FONT });
  }

  // A vertical line across the plot at x.
  verticalLine(x, { colour, dashed = false, width = 1 }) {
    const c = this.context;
    c.save();
    c.strokeStyle = colour;
    c.lineWidth = width;
    c.setLineDash(dashed ? [2, 3] : []);
    c.beginPath();
    c.moveTo(Math.round(this.px(x)) + 0.5, this.area.top);
    c.lineTo(Math.round(this.px(x)) + 0.5, this.area.bottom);
    c.stroke();
    c.restore();
  }

  zeroLine() {
    if (this.yRange[0] < 0 && this.yRange[1] > 0) {
      const c = this.context;
      c.strokeStyle = COLOURS.grey;
      c.lineWidth = 0.6;
      c.beginPath();
      c.moveTo(this.area.left, this.py(0));
      c.lineTo(this.area.right, this.py(0));
      c.stroke();
    }
  }

  // A line through the points, with a marker at each: '.' a dot, 'x' a cross, '' none;
  // markers alone without `line`.
  series(xs, ys, { colour, dashed = false, marker = '', width = 1.5, line = true }) {
    const c = this.context;
    c.save();
    c.beginPath();
    c.rect(this.area.left, this.area.top, this.area.right - this.area.left,
           this.area.bottom - this.area.top);
    c.clip();
    c.strokeStyle = colour;
    c.fillStyle = colour;
    c.lineWidth = width;
    c.setLineDash(dashed ? [5, 3] : []);
    c.beginPath();
    let drawing = false;
    xs.forEach((x, n) => {
      if (!Number.isFinite(ys[n])) {
        drawing = false;
        return;
      }
      if (drawing) c.lineTo(this.px(x), this.py(ys[n]));
      else c.moveTo(this.px(x), this.py(ys[n]));
      drawing = true;
    });
    if (line) c.stroke();
    c.setLineDash([]);
    xs.forEach((x, n) => {
      if (!Number.isFinite(ys[n])) return;
      const [px, py] = [this.px(x), this.py(ys[n])];
      this.drawn.push([px, py]);
      if (marker === '.') {
        c.beginPath();
        c.arc(px, py, 2, 0, 2 * Math.PI);
        c.fill();
      } else if (marker === 'x') {
        c.lineWidth = 1;
        c.beginPath();
        c.moveTo(px - 3, py - 3);
        c.lineTo(px + 3, py + 3);
        c.moveTo(px - 3, py + 3);
        c.lineTo(px + 3, py - 3);
        c.stroke();
      }
    });
    c.restore();
  }

  legend(entries) {
    const c = this.context;
    c.save();
    c.font = FONT;
    const width = Math.max(...entries.map((entry) => c.measureText(entry.label).width)) + 40;
    const height = entries.length * LEGEND_ROW + 6;
    // In the corner of the plot that hides the fewest points, as matplotlib's "best" does.
    const { left, top, right, bottom } = this.area;
    const gap = LEGEND_GAP;
    const corners = [[right - width - gap, top + gap], [left + gap, top + gap],
                     [left + gap, bottom - height - gap], [right - width - gap, bottom - height - gap]];
    const hidden = ([cx, cy]) => this.drawn.filter(([px, py]) =>
      px >= cx - 4 && px <= cx + width + 4 && py >= cy - 4 && py <= cy + height + 4).length;
    const [x, y] = corners.reduce((best, corner) => (hidden(corner) < hidden(best) ? corner : best));
    c.fillStyle = 'rgba(255, 255, 255, 0.85)';
    c.strokeStyle = '#ccc';
    c.fillRect(x, y, width, height);
    c.strokeRect(x + 0.5, y + 0.5, width, height);
    entries.forEach((entry, n) => {
      const ly = y + 12 + n * LEGEND_ROW;
      c.strokeStyle = entry.colour;
      c.lineWidth = 1.5;
      c.setLineDash(entry.dashed ? [5, 3] : []);
      c.beginPath();
      c.moveTo(x + 6, ly);
      c.lineTo(x + 28, ly);
      c.stroke();
      c.setLineDash([]);
      this.text(entry.label, x + 34, ly, { align: 'left' });
    });
    c.restore();
  }
}

// matplotlib's RdBu_r: blue for negative, white at zero, red for positive.
const RD_BU = [
  [0.0, [5, 48, 97]], [0.1, [33, 102, 172]], [0.2, [67, 147, 195]], [0.3, [146, 197, 222]],
  [0.4, [209, 229, 240]], [0.5, [247, 247, 247]], [0.6, [253, 219, 199]],
  [0.7, [244, 165, 130]], [0.8, [214, 96, 77]], [0.9, [178, 24, 43]], [1.0, [103, 0, 31]],
];

function divergingColour(fraction) {
  const f = Math.min(1, Math.max(0, Number.isFinite(fraction) ? fraction : 0.5));
  for (let n = 1; n < RD_BU.length; ++n) {
    const [b, to] = RD_BU[n];
    if (f <= b) {
      const [a, from] = RD_BU[n - 1];
      const t = (f - a) / (b - a);
      return from.map((value, k) => Math.round(value + (to[k] - value) * t));
    }
  }
  return RD_BU[RD_BU.length - 1][1];
}

// --- The panels ---

// The planes in file order are the tracker's, by increasing s.
const TRACKER_ORDER = Array.from({ length: MAP_PLANES }, (_, n) => n);

function drawAxisField(canvas, field, axes) {
  const [row, column] = axes.axis;
  const order = TRACKER_ORDER;
  const s = order.map((plane) => axes.s[plane]);
  const onAxis = order.map((plane) => fieldAt(field, plane, row, column, EZ));
  const panel = new Panel(canvas);
  panel.setRanges(extent(s), extent(onAxis.concat([0])), 1);
  panel.zeroLine();
  panel.series(s, onAxis, { colour: COLOURS.blue });
  const r = Math.hypot(axes.x[column], axes.y[row]);
  const line = axes.unit ? `mesh line nearest the axis, ${placeName(axes, 'r', 'row', r, row)}`
    : `middle row and column, ${row + 1} and ${column + 1}`;
  panel.frame(sLabel(axes), 'EZ / EMAX (dimensionless)', 'On-axis EZ / EMAX');
  panel.legend([{ label: `map, ${line}`, colour: COLOURS.blue }]);
}

function drawEzPattern(canvas, field, axes) {
  const column = axes.axis[1];
  const order = TRACKER_ORDER;
  const along = order.map((plane) => axes.s[plane]);
  let limit = 0;
  for (const plane of order) {
    for (let row = 0; row < MAP_ROWS; ++row) {
      const value = Math.abs(fieldAt(field, plane, row, column, EZ));
      if (Number.isFinite(value)) limit = Math.max(limit, value);
    }
  }
  limit = limit || 1;
  const panel = new Panel(canvas, { right: 86 });
  // Each value fills the cell around its point, halfway to its neighbours.
  const edges = (centres) => centres.map((centre, n) => {
    const before = n > 0 ? (centre + centres[n - 1]) / 2 : centre - (centres[1] - centre) / 2;
    const after = n < centres.length - 1 ? (centre + centres[n + 1]) / 2
      : centre + (centre - centres[n - 1]) / 2;
    return [before, after];
  });
  const sEdges = edges(along);
  const yEdges = edges(axes.y);
  panel.setRanges([sEdges[0][0], sEdges[along.length - 1][1]],
                  [yEdges[0][0], yEdges[MAP_ROWS - 1][1]]);
  const c = panel.context;
  order.forEach((plane, n) => {
    for (let row = 0; row < MAP_ROWS; ++row) {
      const value = fieldAt(field, plane, row, column, EZ);
      const [r, g, b] = divergingColour((value / limit + 1) / 2);
      c.fillStyle = `rgb(${r}, ${g}, ${b})`;
      const x0 = panel.px(sEdges[n][0]);
      const x1 = panel.px(sEdges[n][1]);
      const y0 = panel.py(yEdges[row][1]);
      const y1 = panel.py(yEdges[row][0]);
      // Overlapped by half a pixel, so that no seam shows between the cells.
      c.fillRect(x0, y0, x1 - x0 + 0.5, y1 - y0 + 0.5);
    }
  });
  const title = axes.unit
    ? `EZ / EMAX in the plane ${placeName(axes, 'x', 'column', axes.x[column], column + 1)}`
    : `EZ / EMAX in the plane of column ${column + 1}`;
  panel.frame(sLabel(axes), axisLabel(axes, 'y', 'row'), title);
  // The colour bar.
  const { top, bottom, right } = panel.area;
  const barLeft = right + 12;
  for (let y = top; y < bottom; ++y) {
    const [r, g, b] = divergingColour((bottom - y) / (bottom - top));
    c.fillStyle = `rgb(${r}, ${g}, ${b})`;
    c.fillRect(barLeft, y, 14, 1.5);
  }
  c.strokeStyle = '#444';
  c.strokeRect(barLeft + 0.5, top + 0.5, 14, bottom - top);
  for (const t of ticks(-limit, limit, 4)) {
    const y = bottom - ((t + limit) / (2 * limit)) * (bottom - top);
    panel.text(tickText(t), barLeft + 18, y, { align: 'left' });
  }
  panel.text('EZ / EMAX (dimensionless)', panel.width - 8, (top + bottom) / 2,
             { angle: -Math.PI / 2 });
}

// The plane where the transverse field made of two components is largest.
function peakPlane(field, first, second) {
  let best = 0;
  let largest = -1;
  for (let plane = 0; plane < MAP_PLANES; ++plane) {
    for (let row = 0; row < MAP_ROWS; ++row) {
      for (let column = 0; column < MAP_COLUMNS; ++column) {
        const magnitude = Math.hypot(fieldAt(field, plane, row, column, first),
                                     fieldAt(field, plane, row, column, second));
        if (Number.isFinite(magnitude) && magnitude > largest) {
          largest = magnitude;
          best = plane;
        }
      }
    }
  }
  return best;
}

// `across` against x along the row through the axis, `along` against y along the column
// through it, on the plane where the two together peak.
function drawTransverse(canvas, field, axes, across, along, unit, title) {
  const [row, column] = axes.axis;
  const plane = peakPlane(field, across, along);
  const acrossValues = axes.x.map((_, n) => fieldAt(field, plane, row, n, across));
  const alongValues = axes.y.map((_, n) => fieldAt(field, plane, n, column, along));
  const panel = new Panel(canvas);
  panel.setRanges(extent(axes.x.concat(axes.y)), extent(acrossValues.concat(alongValues, [0])), 2);
  panel.zeroLine();
  panel.series(axes.x, acrossValues, { colour: COLOURS.blue, marker: '.', width: 1.2 });
  panel.series(axes.y, alongValues, { colour: COLOURS.orange, marker: 'x', dashed: true,
                                      width: 1 });
  panel.frame(axisLabel(axes, 'x or y', 'column or row'), unit,
              `${title} at its peak, ${planePlace(axes, plane)}`);
  panel.legend([
    { label: `${COMPONENTS[across]} against x, ${placeName(axes, 'y', 'row', axes.y[row], row + 1)}`,
      colour: COLOURS.blue },
    { label: `${COMPONENTS[along]} against y, ${placeName(axes, 'x', 'column', axes.x[column], column + 1)}`,
      colour: COLOURS.orange, dashed: true },
  ]);
}

// --- The RF focusing over a whole turn, from the check's JSON ---

const FOCUSING_COLOURS = { map: COLOURS.blue, table: '#d62728', paraxial: '#555555',
                           gain: '#9467bd', crest: '#2ca02c' };

// The JSON's list as numbers, NaN where it holds null.
function scanValues(values) {
  return (Array.isArray(values) ? values : []).map((value) => (Number.isFinite(value) ? value : NaN));
}

// A panel against the phase from the crest: -180 to 180 deg, the crest a line, the three
// phases of the section dotted lines.
function phasePanel(canvas, values, deltas, legendRows) {
  const panel = new Panel(canvas);
  panel.setRanges([-180, 180], extent(values.concat([0])), legendRows);
  panel.xTicks = [-180, -90, 0, 90, 180];
  panel.zeroLine();
  for (const delta of deltas) {
    if (delta !== 0) panel.verticalLine(delta, { colour: COLOURS.grey, dashed: true });
  }
  panel.verticalLine(0, { colour: FOCUSING_COLOURS.crest, width: 1.2 });
  return panel;
}

// Draws the kick per offset (map, table and closed form) and the energy gain against the
// phase over a whole turn into two canvases; each canvas keeps what it shows as `plotted`.
function drawFocusing(canvases, transverse) {
  const scan = transverse.scan;
  const delta = scanValues(scan.delta_deg);
  const deltas = scanValues(transverse.delta_deg);
  const kick = scanValues(scan.kick_mev_per_cm);
  const table = scanValues(scan.kick_table_mev_per_cm);
  const paraxial = scanValues(scan.kick_paraxial_mev_per_cm);
  const gain = scanValues(scan.gain_mev);
  const three = scanValues(transverse.kick_mev_per_cm);
  const offset = Array.isArray(transverse.offsets_cm) ? transverse.offsets_cm[0] : NaN;

  const kicks = phasePanel(canvases[0], kick.concat(table, paraxial), deltas, 5);
  kicks.series(delta, paraxial, { colour: FOCUSING_COLOURS.paraxial, dashed: true, width: 1 });
  kicks.series(delta, table, { colour: FOCUSING_COLOURS.table, marker: '.', line: false });
  kicks.series(delta, kick, { colour: FOCUSING_COLOURS.map });
  kicks.series(deltas, three, { colour: FOCUSING_COLOURS.map, marker: 'x', line: false });
  kicks.frame('δ, the phase from the crest (deg)', 'kick (MeV per cm of offset)',
              `RF focusing at x = ${shortNumber(offset)} cm (step ${scan.step_deg}°; > 0 away from the axis)`);
  kicks.legend([
    { label: 'map', colour: FOCUSING_COLOURS.map },
    { label: 'table (dots)', colour: FOCUSING_COLOURS.table },
    { label: 'paraxial closed form', colour: FOCUSING_COLOURS.paraxial, dashed: true },
    { label: 'δ = −90°, 0°, +90° (crosses)', colour: FOCUSING_COLOURS.map },
    { label: 'crest (δ = 0)', colour: FOCUSING_COLOURS.crest },
  ]);
  canvases[0].plotted = { delta, kick, table, paraxial, phases: deltas, three };

  const gains = phasePanel(canvases[1], gain, deltas, 3);
  const atPhases = deltas.map((d) => gain[delta.indexOf(d)]);
  gains.series(delta, gain, { colour: FOCUSING_COLOURS.gain });
  gains.series(deltas, atPhases, { colour: FOCUSING_COLOURS.gain, marker: 'x', line: false });
  gains.frame('δ, the phase from the crest (deg)', 'energy gain (MeV)', 'Energy gain over a whole turn');
  gains.legend([
    { label: 'energy gain', colour: FOCUSING_COLOURS.gain },
    { label: 'δ = −90°, 0°, +90° (crosses)', colour: FOCUSING_COLOURS.gain },
    { label: 'crest (δ = 0)', colour: FOCUSING_COLOURS.crest },
  ]);
  canvases[1].plotted = { delta, gain, phases: deltas, atPhases };
}

// Draws the four panels of the map into the four canvases.
function drawMap(canvases, field, axes) {
  drawAxisField(canvases[0], field, axes);
  drawEzPattern(canvases[1], field, axes);
  drawTransverse(canvases[2], field, axes, EX, EY, E_UNIT, 'Transverse E');
  drawTransverse(canvases[3], field, axes, HY, HX, H_UNIT, 'Transverse H');
}
