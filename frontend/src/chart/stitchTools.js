import { NO_STITCH } from './chartDocument.js';
import { cornerAt, halfAt, lineTouchesSquare, nearestElement, quartersOf, snapPoint } from './stitchGeometry.js';
import {
  ENTRY_AT,
  LINE_BACKSTITCH,
  PART_HALF_FORWARD,
  PART_QUARTER,
  PART_THREE_QUARTER,
  POINT_BEAD,
  POINT_KNOT,
  nounOf,
  KIND_NOUNS,
} from './stitchKinds.js';

// The tools that make part stitches, lines and points, and the eraser, pick and replace over
// them, as steps of a ChartEditor's history (chartEditor.js). A thread is what the editor paints
// with: a palette index, or a thread new to the chart that joins the palette with the step.
// Positions (x, y) are in stitches from the chart's top-left corner; a grid point is [x, y].
//
// Each edit answers as the editor's do ({ kind, noun, changed, count, thread, entry, kinds }),
// or null when it changed nothing. `kind` is 'draw' (lines), 'place' (part stitches, knots,
// beads) or 'erase'; `noun` the kind of stitch (KIND_NOUNS); `changed` the squares whose full
// stitch went (a part stitch takes its square's place).
//
// Lines: `drawLine(from, to, thread)` is one line (a press, drag and release); `lineClick(point,
// thread)` starts a joined line or draws its next segment from the last point, and
// `lineEnd()` ends it as one step (Escape, Enter, a double click, or any other edit). A segment
// of no length is never drawn; a line the chart has already, either way round, is not drawn
// again (in another thread, it takes that thread).

export const PART_TOOLS = { half: PART_HALF_FORWARD, quarter: PART_QUARTER, threeQuarter: PART_THREE_QUARTER };
export const POINT_TOOLS = { knot: POINT_KNOT, bead: POINT_BEAD };

export class StitchTools {
  constructor(editor) {
    this.editor = editor;
    this.chart = editor.chart;
    this.kinds = editor.kinds;
    this.line = null; // the joined line being drawn: { last, holder, ops, count }
  }

  // The grid point a pointer at (x, y) means (`fine`: Shift, the half-stitch grid).
  snap(x, y, fine = false) {
    return snapPoint(this.chart, x, y, fine);
  }

  // The last point of the joined line being drawn, or null.
  get lineLast() {
    return this.line?.last ?? null;
  }

  drawLine(from, to, thread) {
    this.editor.endPending();
    if (samePoint(from, to)) return null;
    const holder = { thread, added: null };
    const ops = [];
    if (this.addLine(from, to, holder, ops) === 0) return this.nothing(holder);
    return this.editor.keep(this.lineStep(holder, ops, 1));
  }

  lineClick(point, thread) {
    if (!this.line) {
      this.editor.endPending();
      this.line = { last: point, holder: { thread, added: null }, ops: [], count: 0 };
      this.editor.pending = { end: () => this.lineEnd() };
      this.editor.changed();
      return null;
    }
    const { line } = this;
    if (samePoint(point, line.last)) return null;
    const added = this.addLine(line.last, point, line.holder, line.ops);
    line.count += added;
    line.last = point;
    if (added > 0) this.editor.changed();
    return added > 0 ? line.ops.at(-1).added.at(-1) : null;
  }

  lineEnd() {
    const { line } = this;
    if (!line) return null;
    this.line = null;
    this.editor.pending = null;
    if (line.count === 0) {
      this.nothing(line.holder);
      this.editor.changed();
      return null;
    }
    return this.editor.keep(this.lineStep(line.holder, line.ops, line.count));
  }

  // A part stitch of `tool` ('half', 'quarter', 'threeQuarter') in the square under (x, y): a
  // half by the diagonal nearer the pointer (or `shape`, PART_HALF_FORWARD or _BACKWARD), a
  // quarter or three-quarter at the corner nearer it. It takes its square's full stitch out, and
  // the part stitches it covers any of.
  placePart(x, y, tool, thread, shape = null) {
    this.editor.endPending();
    const { chart } = this;
    const sx = Math.floor(x);
    const sy = Math.floor(y);
    if (sx < 0 || sy < 0 || sx >= chart.width || sy >= chart.height) return null;
    const u = x - sx;
    const v = y - sy;
    const made = tool === 'half' ? (shape ?? halfAt(u, v)) : PART_TOOLS[tool];
    const corner = tool === 'half' ? 0 : cornerAt(u, v);
    const holder = { thread, added: null };
    const entry = this.editor.threadValue(holder);
    const index = sy * chart.width + sx;
    const here = this.kinds.partsOf(index);
    const same = (p) => p[2] === made && (tool === 'half' || p[3] === corner);
    if (chart.cells[index] === NO_STITCH && here.some((p) => same(p) && p[4] === entry)) return this.nothing(holder);
    const covers = quartersOf(made, corner);
    const ops = [];
    if (here.some((p) => quartersOf(p[2], p[3]) & covers)) {
      ops.push(this.removeWhere('parts', (p) => p[0] === sx && p[1] === sy && quartersOf(p[2], p[3]) & covers));
    }
    ops.push(this.apply({ list: 'parts', added: [[sx, sy, made, corner, entry]] }));
    const was = chart.cells[index];
    if (was !== NO_STITCH) {
      this.editor.set(index, NO_STITCH);
      this.editor.cellsChanged([index]);
    }
    const step = {
      kind: 'place',
      noun: tool,
      indices: was === NO_STITCH ? EMPTY : Int32Array.of(index),
      before: was,
      after: NO_STITCH,
      thread: entry,
      added: holder.added,
      kinds: ops,
      count: 1,
    };
    return this.editor.keep(step);
  }

  // A knot or a bead (`tool` 'knot' or 'bead') at grid point `point`, in place of whatever knot
  // or bead was there.
  placePoint(point, tool, thread) {
    this.editor.endPending();
    const kind = POINT_TOOLS[tool];
    const holder = { thread, added: null };
    const entry = this.editor.threadValue(holder);
    const [x, y] = point;
    const there = (p) => p[0] === x && p[1] === y;
    if (this.chart.points.some((p) => there(p) && p[2] === entry && p[3] === kind)) return this.nothing(holder);
    const ops = [];
    const removed = this.removeWhere('points', there);
    if (removed) ops.push(removed);
    ops.push(this.apply({ list: 'points', added: [[x, y, entry, kind]] }));
    return this.editor.keep({ kind: 'place', noun: tool, indices: EMPTY, before: NO_STITCH, after: NO_STITCH, thread: entry, added: holder.added, kinds: ops, count: 1 });
  }

  // The eraser over (x, y): the line, knot or bead nearest it within half a square, or null when
  // there is none (the eraser then goes on to the squares).
  eraseNearest(x, y) {
    this.editor.endPending();
    const near = nearestElement(this.chart, x, y);
    if (!near) return null;
    const op = this.apply({ list: near.list, removedAt: Int32Array.of(near.at), removed: [near.element] });
    const noun = KIND_NOUNS[nounOf(near.list, near.element)];
    return this.editor.keep({ kind: 'erase', noun, indices: EMPTY, before: NO_STITCH, after: NO_STITCH, kinds: [op], count: 1 });
  }

  // The thread of what is under (x, y): a line, knot or bead within half a square, else the
  // part stitch of the square's quarter under the pointer (or any of the square's), else its
  // full stitch; NO_STITCH over bare fabric.
  threadAt(x, y) {
    const near = nearestElement(this.chart, x, y);
    if (near) return near.element[ENTRY_AT[near.list]];
    const { chart } = this;
    const sx = Math.floor(x);
    const sy = Math.floor(y);
    if (sx < 0 || sy < 0 || sx >= chart.width || sy >= chart.height) return NO_STITCH;
    const index = sy * chart.width + sx;
    const here = this.kinds.partsOf(index);
    if (here.length > 0) {
      const quarter = 1 << cornerAt(x - sx, y - sy);
      return (here.find((p) => quartersOf(p[2], p[3]) & quarter) ?? here[0])[4];
    }
    return chart.cells[index];
  }

  // Replace from the pointer: every stitch of every kind in the thread under (x, y) takes `thread`.
  replaceAt(x, y, thread) {
    this.editor.endPending();
    const from = this.threadAt(x, y);
    const { chart } = this;
    const sx = Math.min(chart.width - 1, Math.max(0, Math.floor(x)));
    const sy = Math.min(chart.height - 1, Math.max(0, Math.floor(y)));
    return this.editor.replace(sy * chart.width + sx, thread, from);
  }

  // What the square at `index` holds: { cell, parts, lines, points } (its full stitch's entry or
  // NO_STITCH; its part stitches; the lines through it or along its edges; the knots and beads
  // on it or on its corners and edges).
  under(index) {
    const { chart } = this;
    const sx = index % chart.width;
    const sy = (index - sx) / chart.width;
    const lines = chart.lines.filter(
      (l) =>
        Math.max(l[0], l[2]) >= sx &&
        Math.min(l[0], l[2]) <= sx + 1 &&
        Math.max(l[1], l[3]) >= sy &&
        Math.min(l[1], l[3]) <= sy + 1 &&
        lineTouchesSquare(l[0], l[1], l[2], l[3], sx, sy),
    );
    const points = chart.points.filter((p) => p[0] >= sx && p[0] <= sx + 1 && p[1] >= sy && p[1] <= sy + 1);
    return { cell: chart.cells[index], parts: this.kinds.partsOf(index), lines, points };
  }

  // Internals -------------------------------------------------------------------------------

  // Adds the line from `from` to `to` (an operation put in `ops`), unless the chart has it;
  // answers with the number of lines added (0 or 1).
  addLine(from, to, holder, ops) {
    const entry = this.editor.threadValue(holder);
    const [x1, y1] = from;
    const [x2, y2] = to;
    const same = (l) =>
      l[5] === LINE_BACKSTITCH &&
      ((l[0] === x1 && l[1] === y1 && l[2] === x2 && l[3] === y2) || (l[0] === x2 && l[1] === y2 && l[2] === x1 && l[3] === y1));
    const existing = this.chart.lines.find(same);
    if (existing && existing[4] === entry) return 0;
    if (existing) ops.push(this.removeWhere('lines', same));
    const last = ops.at(-1);
    const line = [x1, y1, x2, y2, entry, LINE_BACKSTITCH];
    if (last?.added && last.list === 'lines') {
      // One operation for a joined line's segments: the list's end is theirs.
      this.kinds.appendTo(last, line);
      this.editor.kindsChanged([{ list: 'lines', added: [line] }]);
    } else ops.push(this.apply({ list: 'lines', added: [line] }));
    return 1;
  }

  // An operation applied, and told to the editor's listeners.
  apply(op) {
    this.kinds.applyOp(op);
    this.editor.kindsChanged([op]);
    return op;
  }

  removeWhere(list, drop) {
    const op = this.kinds.removeWhere(list, drop);
    if (op) this.editor.kindsChanged([op]);
    return op;
  }

  lineStep(holder, ops, count) {
    return { kind: 'draw', noun: 'backstitch', indices: EMPTY, before: NO_STITCH, after: NO_STITCH, thread: this.editor.valueOf(holder), added: holder.added, kinds: ops, count };
  }

  // An edit that changed nothing: a thread it brought into the palette leaves it again.
  nothing(holder) {
    if (holder.added) this.editor.dropAdded();
    return null;
  }
}

const samePoint = (a, b) => a[0] === b[0] && a[1] === b[1];
const EMPTY = new Int32Array(0);
