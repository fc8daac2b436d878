import { entryColor } from './chartDocument.js';
import { SYMBOL_MIN } from './chartPainter.js';
import {
  CORNER_BOTTOM_LEFT,
  CORNER_BOTTOM_RIGHT,
  CORNER_TOP_RIGHT,
  ENTRY_AT,
  PART_HALF_BACKWARD,
  PART_HALF_FORWARD,
  PART_PETITE,
  PART_QUARTER,
  PART_THREE_QUARTER,
  POINT_BEAD,
} from './stitchKinds.js';

// The chart's part stitches, lines, knots and beads drawn on a 2D canvas above its squares, in
// device pixels: `frame` gives x(chartX) and y(chartY) (the device pixels of a chart point, in
// stitches from its top-left corner) and `pitch` (device pixels a stitch); `box` is the part of
// the chart to draw ({ x0, y0, x1, y1 } in stitches; the caller clips to it when it redraws a
// part only), `view` 'colours', 'symbols' or 'symbolsOnly' (black, as the black-and-white
// print). `stitchLayer(chart)` is the same as a layer of the chart's painter (chartPainter.js).
//   part stitches: the part of the square they cover, in the thread's colour: a half as a band
//                  along its diagonal, a quarter as the leg from its corner to the centre, a
//                  three-quarter as both, a petite as its quarter of the square (below SMALL
//                  pixels a stitch, the square or its quarter as a block);
//   lines:         above the squares and the part stitches, in the thread's colour, as wide as
//                  its strands at this scale (LineStrands, 1 when the file says none), never
//                  thinner than one device pixel;
//   knots:         dots; beads: rings (above the lines).
// The lines are drawn one path per thread, in the list's order, and what lies outside `box` is
// skipped before any drawing: the layer keeps the lines in bins of BIN × BIN stitches (by the
// top-left corner of each line's bounds; longer lines apart), made on the first draw and again
// after `version()` changes (the editor's count of changes of the other kinds), so a frame of a
// chart of 50,000 backstitches looks at the bins it shows and strokes what lies in them.

// The width of a line of `strands` strands, in stitches.
export const lineWidth = (strands) => 0.12 + 0.08 * (strands > 0 ? strands : 1);
const HALF_BAND = 0.32; // a half stitch's band, across, in stitches
const KNOT_RADIUS = 0.2;
const SMALL = 6; // device pixels a stitch below which part stitches are drawn as blocks
const BEAD_RADIUS = 0.3;

export const stitchLayer = (chart, version = () => 0) => {
  let bins = null;
  return {
    draw(ctx, frame) {
      const box = { x0: frame.cols[0], y0: frame.rows[0], x1: frame.cols[1], y1: frame.rows[1] };
      const now = version();
      if (!bins || bins.version !== now || bins.lines !== chart.lines || bins.count !== chart.lines?.length) bins = { ...lineBins(chart), version: now };
      drawStitchLayer(ctx, chart, frame, box, frame.view, bins);
    },
  };
};

export function drawStitchLayer(ctx, chart, frame, box, view = 'colours', bins = lineBins(chart)) {
  const { parts = [], lines = [], points = [], palette } = chart;
  if (parts.length + lines.length + points.length === 0) return;
  // As the squares: black on white only where the squares show their symbols.
  const black = view === 'symbolsOnly' && frame.pitch - frame.ratio >= SYMBOL_MIN;
  const colourOf = (entry) => (black ? '#000000' : palette[entry] ? entryColor(palette[entry]) : '#000000');
  const scale = frame.pitch;
  const X = frame.x;
  const Y = frame.y;
  ctx.save();
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';

  // Part stitches: one path per thread, of every kind of part.
  if (parts.length > 0) {
    const byThread = groupBy(parts, (p) => p[0] + 1 >= box.x0 && p[0] <= box.x1 && p[1] + 1 >= box.y0 && p[1] <= box.y1, ENTRY_AT.parts);
    ctx.lineCap = 'butt';
    for (const [entry, group] of byThread) {
      ctx.fillStyle = colourOf(entry);
      ctx.strokeStyle = ctx.fillStyle;
      ctx.lineWidth = Math.max(1, HALF_BAND * scale);
      const legs = new Path2D();
      const petites = new Path2D();
      for (const [x, y, shape, corner] of group) {
        if (scale < SMALL) {
          // Too small for a diagonal to read: the part of the square as a block.
          const [cx, cy] = cornerOf(corner);
          if (shape === PART_QUARTER || shape === PART_PETITE) petites.rect(X(x + cx * 0.5), Y(y + cy * 0.5), 0.5 * scale, 0.5 * scale);
          else petites.rect(X(x), Y(y), scale, scale);
        } else if (shape === PART_PETITE) {
          const [cx, cy] = cornerOf(corner);
          petites.rect(X(x + cx * 0.5 + 0.05), Y(y + cy * 0.5 + 0.05), 0.4 * scale, 0.4 * scale);
        } else if (shape === PART_HALF_FORWARD || shape === PART_HALF_BACKWARD) halfPath(legs, X, Y, x, y, shape);
        else if (shape === PART_THREE_QUARTER) {
          const own = cornerOf(corner);
          halfPath(legs, X, Y, x, y, own[0] === own[1] ? PART_HALF_FORWARD : PART_HALF_BACKWARD);
          legPath(legs, X, Y, x, y, corner);
        } else if (shape === PART_QUARTER) legPath(legs, X, Y, x, y, corner);
      }
      // A band stays inside its square.
      ctx.save();
      ctx.clip(clipSquares(group, X, Y, scale));
      ctx.stroke(legs);
      ctx.restore();
      ctx.fill(petites);
    }
    ctx.lineCap = 'round';
  }

  // Lines: skipped when outside the box (with their width around them).
  if (lines.length > 0) {
    const reach = lineWidth(8);
    const inBox = (l) =>
      Math.max(l[0], l[2]) + reach >= box.x0 &&
      Math.min(l[0], l[2]) - reach <= box.x1 &&
      Math.max(l[1], l[3]) + reach >= box.y0 &&
      Math.min(l[1], l[3]) - reach <= box.y1;
    for (const [entry, group] of groupBy(linesNear(bins, box, reach).map((i) => lines[i]), inBox, ENTRY_AT.lines)) {
      ctx.strokeStyle = colourOf(entry);
      ctx.lineWidth = Math.max(1, lineWidth(palette[entry]?.LineStrands ?? 0) * scale);
      ctx.beginPath();
      for (const l of group) {
        ctx.moveTo(X(l[0]), Y(l[1]));
        ctx.lineTo(X(l[2]), Y(l[3]));
      }
      ctx.stroke();
    }
  }

  // Knots and beads.
  if (points.length > 0) {
    const inBox = (p) => p[0] + 0.5 >= box.x0 && p[0] - 0.5 <= box.x1 && p[1] + 0.5 >= box.y0 && p[1] - 0.5 <= box.y1;
    for (const [entry, group] of groupBy(points, inBox, ENTRY_AT.points)) {
      const colour = colourOf(entry);
      ctx.fillStyle = colour;
      ctx.strokeStyle = colour;
      ctx.lineWidth = Math.max(1, 0.1 * scale);
      for (const [x, y, , kind] of group) {
        ctx.beginPath();
        if (kind === POINT_BEAD) {
          ctx.arc(X(x), Y(y), Math.max(1.5, BEAD_RADIUS * scale), 0, 2 * Math.PI);
          ctx.stroke();
        } else {
          ctx.arc(X(x), Y(y), Math.max(1, KNOT_RADIUS * scale), 0, 2 * Math.PI);
          ctx.fill();
        }
      }
    }
  }
  ctx.restore();
}

// The part of the chart (in stitches, { x0, y0, x1, y1 }) that operations `ops`
// (stitchKinds.js) changed, with the width of what they drew; null when they drew nothing.
export function regionOf(chart, ops) {
  const region = { x0: Infinity, y0: Infinity, x1: -Infinity, y1: -Infinity };
  const take = (x0, y0, x1, y1) => {
    region.x0 = Math.min(region.x0, x0);
    region.y0 = Math.min(region.y0, y0);
    region.x1 = Math.max(region.x1, x1);
    region.y1 = Math.max(region.y1, y1);
  };
  const around = (list, e) => {
    if (list === 'parts') take(e[0], e[1], e[0] + 1, e[1] + 1);
    else if (list === 'lines') {
      const r = lineWidth(8);
      take(Math.min(e[0], e[2]) - r, Math.min(e[1], e[3]) - r, Math.max(e[0], e[2]) + r, Math.max(e[1], e[3]) + r);
    } else take(e[0] - 0.5, e[1] - 0.5, e[0] + 0.5, e[1] + 0.5);
  };
  for (const op of ops) {
    if (op.removed) op.removed.forEach((e) => around(op.list, e));
    else if (op.added) op.added.forEach((e) => around(op.list, e));
    else for (const i of op.recoloured) if (chart[op.list][i]) around(op.list, chart[op.list][i]);
  }
  return region.x0 === Infinity ? null : region;
}

// Internals ---------------------------------------------------------------------------------

const BIN = 16;

// The chart's lines by place: `bins[row × across + column]` holds the places in chart.lines of
// the lines whose bounds start in that bin and are at most BIN stitches across and down; `long`
// the others (and any outside the chart).
function lineBins(chart) {
  const lines = chart.lines ?? [];
  const across = Math.max(1, Math.ceil(chart.width / BIN));
  const down = Math.max(1, Math.ceil(chart.height / BIN));
  const bins = Array.from({ length: across * down }, () => []);
  const long = [];
  for (let i = 0; i < lines.length; i++) {
    const [x1, y1, x2, y2] = lines[i];
    const x = Math.min(x1, x2);
    const y = Math.min(y1, y2);
    const inside = x >= 0 && y >= 0 && Math.max(x1, x2) <= chart.width && Math.max(y1, y2) <= chart.height;
    if (!inside || Math.abs(x2 - x1) > BIN || Math.abs(y2 - y1) > BIN) long.push(i);
    else bins[Math.min(down - 1, Math.floor(y / BIN)) * across + Math.min(across - 1, Math.floor(x / BIN))].push(i);
  }
  return { bins, long, across, down, lines: chart.lines, count: lines.length };
}

// The places of the lines that may reach into `box` (with `reach` around them), ascending:
// marked bin by bin, then read in the list's order.
function linesNear(found, box, reach) {
  const { bins, long, across, down, count } = found;
  found.mark ??= new Uint8Array(count);
  const mark = found.mark;
  mark.fill(0);
  for (const i of long) mark[i] = 1;
  const first = (v) => Math.max(0, Math.floor((v - reach) / BIN) - 1);
  const last = (v, n) => Math.min(n - 1, Math.floor((v + reach) / BIN));
  let marked = long.length;
  for (let by = first(box.y0); by <= last(box.y1, down); by++)
    for (let bx = first(box.x0); bx <= last(box.x1, across); bx++) {
      const bin = bins[by * across + bx];
      for (let k = 0; k < bin.length; k++) mark[bin[k]] = 1;
      marked += bin.length;
    }
  const near = [];
  for (let i = 0; i < count && near.length < marked; i++) if (mark[i]) near.push(i);
  return near;
}

// The elements of `list` for which `keep` holds, by their palette entry (at `entryAt`).
function groupBy(list, keep, entryAt) {
  const groups = new Map();
  for (const element of list) {
    if (!keep(element)) continue;
    const entry = element[entryAt];
    const group = groups.get(entry);
    if (group) group.push(element);
    else groups.set(entry, [element]);
  }
  return groups;
}

// A corner as [column, row] of its quarter: top left [0, 0] … bottom right [1, 1].
function cornerOf(corner) {
  if (corner === CORNER_TOP_RIGHT) return [1, 0];
  if (corner === CORNER_BOTTOM_LEFT) return [0, 1];
  if (corner === CORNER_BOTTOM_RIGHT) return [1, 1];
  return [0, 0];
}

function halfPath(ctx, X, Y, x, y, shape) {
  if (shape === PART_HALF_FORWARD) {
    ctx.moveTo(X(x), Y(y + 1));
    ctx.lineTo(X(x + 1), Y(y));
  } else {
    ctx.moveTo(X(x), Y(y));
    ctx.lineTo(X(x + 1), Y(y + 1));
  }
}


function legPath(ctx, X, Y, x, y, corner) {
  const [cx, cy] = cornerOf(corner);
  ctx.moveTo(X(x + cx), Y(y + cy));
  ctx.lineTo(X(x + 0.5), Y(y + 0.5));
}

// The squares of `group`, as one clipping path: a band stays inside its square.
function clipSquares(group, X, Y, scale) {
  const clip = new Path2D();
  for (const [x, y] of group) clip.rect(X(x), Y(y), scale, scale);
  return clip;
}

// The line being drawn (useChartEdits' band: { from, to } or null) as a layer: from the joined
// line's last point, or the press, to the pointer, in the chosen thread's weight of one strand,
// dashed, with a dot at its start.
export const bandLayer = (band) => ({
  draw(ctx, frame) {
    const now = band.now;
    if (!now) return;
    const [x1, y1] = now.from;
    const [x2, y2] = now.to;
    ctx.save();
    ctx.lineCap = 'round';
    ctx.strokeStyle = '#1a4fd6';
    ctx.fillStyle = ctx.strokeStyle;
    ctx.lineWidth = Math.max(1, lineWidth(1) * frame.pitch);
    ctx.setLineDash([Math.max(2, 0.25 * frame.pitch), Math.max(2, 0.2 * frame.pitch)]);
    ctx.beginPath();
    ctx.moveTo(frame.x(x1), frame.y(y1));
    ctx.lineTo(frame.x(x2), frame.y(y2));
    ctx.stroke();
    ctx.beginPath();
    ctx.arc(frame.x(x1), frame.y(y1), Math.max(2, 0.12 * frame.pitch), 0, 2 * Math.PI);
    ctx.fill();
    ctx.restore();
  },
});

// The part of the chart a band covers, or null.
export function bandRegion(now) {
  if (!now) return null;
  const r = 0.5;
  return {
    x0: Math.min(now.from[0], now.to[0]) - r,
    y0: Math.min(now.from[1], now.to[1]) - r,
    x1: Math.max(now.from[0], now.to[0]) + r,
    y1: Math.max(now.from[1], now.to[1]) + r,
  };
}
