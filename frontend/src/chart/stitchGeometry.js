import {
  CORNER_BOTTOM_LEFT,
  CORNER_BOTTOM_RIGHT,
  CORNER_TOP_LEFT,
  CORNER_TOP_RIGHT,
  PART_HALF_BACKWARD,
  PART_HALF_FORWARD,
  PART_THREE_QUARTER,
} from './stitchKinds.js';

// Where on the chart the pointer means: grid points for lines, knots and beads, the half and
// the corner of a square for part stitches, and the element nearest the pointer. Positions are
// in stitches from the chart's top-left corner (fractions within a square).

// The grid point nearest (x, y) within the chart: a squares' corner, or with `fine` (Shift held)
// also an edge's midpoint or a square's centre (the half-stitch grid).
export function snapPoint(chart, x, y, fine = false) {
  const step = fine ? 2 : 1;
  const snap = (v, most) => Math.min(most, Math.max(0, Math.round(v * step) / step));
  return [snap(x, chart.width), snap(y, chart.height)];
}

// The half stitch a click at (u, v) within its square (0..1 each) means: the diagonal it is
// nearer, '/' (PART_HALF_FORWARD) or '\' (PART_HALF_BACKWARD).
export function halfAt(u, v) {
  return Math.abs(u + v - 1) <= Math.abs(u - v) ? PART_HALF_FORWARD : PART_HALF_BACKWARD;
}

// The square's corner nearest (u, v).
export function cornerAt(u, v) {
  if (v < 0.5) return u < 0.5 ? CORNER_TOP_LEFT : CORNER_TOP_RIGHT;
  return u < 0.5 ? CORNER_BOTTOM_LEFT : CORNER_BOTTOM_RIGHT;
}

// The quarters of its square a part stitch covers, one bit per corner (1 << corner): a half
// covers the two corners its diagonal joins, a quarter and a petite their corner, a
// three-quarter its corner and the half that does not pass through it.
const FORWARD = (1 << CORNER_BOTTOM_LEFT) | (1 << CORNER_TOP_RIGHT);
const BACKWARD = (1 << CORNER_TOP_LEFT) | (1 << CORNER_BOTTOM_RIGHT);
export function quartersOf(shape, corner) {
  if (shape === PART_HALF_FORWARD) return FORWARD;
  if (shape === PART_HALF_BACKWARD) return BACKWARD;
  const own = 1 << corner;
  if (shape === PART_THREE_QUARTER) return own | (own & BACKWARD ? FORWARD : BACKWARD);
  return own;
}

// The distance from (x, y) to the segment from (x1, y1) to (x2, y2).
export function segmentDistance(x, y, x1, y1, x2, y2) {
  const dx = x2 - x1;
  const dy = y2 - y1;
  const length = dx * dx + dy * dy;
  const t = length === 0 ? 0 : Math.min(1, Math.max(0, ((x - x1) * dx + (y - y1) * dy) / length));
  return Math.hypot(x - (x1 + t * dx), y - (y1 + t * dy));
}

// The line or point of `chart` nearest (x, y), no farther than `reach` stitches:
// { list: 'lines' | 'points', at, element } or null. Of two as near, the point (it sits on the
// line, and is the smaller target).
export function nearestElement(chart, x, y, reach = 0.5) {
  let best = null;
  let nearest = reach;
  chart.points.forEach((p, at) => {
    const d = Math.hypot(x - p[0], y - p[1]);
    if (d <= nearest && (d < nearest || best === null)) {
      best = { list: 'points', at, element: p };
      nearest = d;
    }
  });
  chart.lines.forEach((l, at) => {
    // A cheap test first: most lines are far from the pointer.
    if (Math.min(l[0], l[2]) - nearest > x || Math.max(l[0], l[2]) + nearest < x) return;
    if (Math.min(l[1], l[3]) - nearest > y || Math.max(l[1], l[3]) + nearest < y) return;
    const d = segmentDistance(x, y, l[0], l[1], l[2], l[3]);
    if (d < nearest || (d === nearest && best === null)) {
      best = { list: 'lines', at, element: l };
      nearest = d;
    }
  });
  return best;
}

// Whether the segment from (x1, y1) to (x2, y2) passes through the inside of square (sx, sy), or
// runs along one of its edges (as a backstitch around the square does).
export function lineTouchesSquare(x1, y1, x2, y2, sx, sy) {
  // Clip the segment to the square's box (Liang–Barsky); a segment that only meets a corner does
  // not count.
  let t0 = 0;
  let t1 = 1;
  const dx = x2 - x1;
  const dy = y2 - y1;
  const edges = [
    [-dx, x1 - sx],
    [dx, sx + 1 - x1],
    [-dy, y1 - sy],
    [dy, sy + 1 - y1],
  ];
  for (const [p, q] of edges) {
    if (p === 0) {
      if (q < 0) return false;
    } else {
      const r = q / p;
      if (p < 0) t0 = Math.max(t0, r);
      else t1 = Math.min(t1, r);
      if (t0 > t1) return false;
    }
  }
  return (t1 - t0) * Math.hypot(dx, dy) > 1e-9;
}
