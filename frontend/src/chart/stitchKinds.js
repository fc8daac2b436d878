// The chart's stitches beside its full crosses: part stitches, lines (backstitch and straight
// stitches) and points (French knots and beads), held as the document writes them:
//   chart.parts   [[x, y, shape, corner, entry], ...]   shape: PART_* below; corner: CORNER_*
//   chart.lines   [[x1, y1, x2, y2, entry, kind], ...]  kind: LINE_*
//   chart.points  [[x, y, entry, kind], ...]            kind: POINT_*
// Coordinates are in stitches from the chart's top-left corner (square (x, y) covers
// [x, x+1] × [y, y+1]); a part stitch names its square. An element may end with one opaque
// object ({ k: ... }, what the file wrote beyond these fields): it is never read, stays on the
// element as long as the element exists (a new thread changes the entry only), and elements made
// here have none. The lists are plain arrays of those arrays: a chart with 200,000 lines holds
// them as they came, and a save sends them back as they are.
//
// StitchKinds keeps each palette entry's count of every kind as edits go, and applies and
// reverts changes: a change is a list of operations on the lists, applied in order and reverted
// in the reverse order, so a step of the editor's history (chartEditor.js) can carry one.
//   { list, removedAt, removed }   elements taken out at those places (ascending, counted in the
//                                  list as it was before this operation)
//   { list, added }                elements put at the list's end
//   { list, recoloured, from, to } the entries of the elements at those places, from → to
// `list` is 'parts', 'lines' or 'points'.

export const PART_HALF_FORWARD = 0; // '/', bottom-left to top-right
export const PART_HALF_BACKWARD = 1; // '\', top-left to bottom-right
export const PART_QUARTER = 2;
export const PART_THREE_QUARTER = 3;
export const PART_PETITE = 4;

export const CORNER_TOP_LEFT = 0;
export const CORNER_TOP_RIGHT = 1;
export const CORNER_BOTTOM_LEFT = 2;
export const CORNER_BOTTOM_RIGHT = 3;

export const LINE_BACKSTITCH = 0;
export const LINE_STRAIGHT = 1;

export const POINT_KNOT = 0;
export const POINT_BEAD = 1;

// Where each list keeps an element's palette entry.
export const ENTRY_AT = { parts: 4, lines: 4, points: 2 };
export const LISTS = ['parts', 'lines', 'points'];

// The kinds a thread's count tells apart, in the order the thread list names them.
export const KIND_NOUNS = ['half', 'quarter', 'threeQuarter', 'petite', 'backstitch', 'straight', 'knot', 'bead'];
const PART_NOUN = [0, 0, 1, 2, 3];
const LINE_NOUN = [4, 5];
const POINT_NOUN = [6, 7];

// The place in KIND_NOUNS of an element of `list` (-1 for a shape or kind this page does not know).
export function nounOf(list, element) {
  if (list === 'parts') return PART_NOUN[element[2]] ?? -1;
  if (list === 'lines') return LINE_NOUN[element[5]] ?? -1;
  return POINT_NOUN[element[3]] ?? -1;
}

export class StitchKinds {
  constructor(chart) {
    this.chart = chart;
    chart.parts ??= [];
    chart.lines ??= [];
    chart.points ??= [];
    this.tally = new Map(); // palette entry → Int32Array of KIND_NOUNS' counts
    this.partsAt = new Map(); // square index → its part stitches
    this.changes = 0; // grows with every operation applied or reverted
    for (const list of LISTS) for (const element of chart[list]) this.count(list, element, 1);
    for (const part of chart.parts) this.indexPart(part, 1);
  }

  // How many of each kind entry `entry` has (KIND_NOUNS' order); zeros when it has none.
  countsOf(entry) {
    return this.tally.get(entry) ?? EMPTY_COUNTS;
  }

  // Whether entry `entry` has any part stitch, line or point.
  uses(entry) {
    const counts = this.tally.get(entry);
    return counts !== undefined && counts.some((n) => n > 0);
  }

  // The part stitches of the square at `index` (y × width + x); an empty list when none.
  partsOf(index) {
    return this.partsAt.get(index) ?? NONE;
  }

  // Applies a change made before (a redo), or reverts it (an undo).
  apply(change) {
    for (const op of change) this.applyOp(op);
  }

  revert(change) {
    for (let i = change.length - 1; i >= 0; i--) this.revertOp(change[i]);
  }

  // One operation, applied; answers with it.
  applyOp(op) {
    this.changes++;
    const elements = this.chart[op.list];
    if (op.removed) {
      for (let i = op.removedAt.length - 1; i >= 0; i--) {
        const [element] = elements.splice(op.removedAt[i], 1);
        this.forget(op.list, element);
      }
    } else if (op.added) {
      for (const element of op.added) {
        elements.push(element);
        this.remember(op.list, element);
      }
    } else this.recolour(op, op.to);
    return op;
  }

  revertOp(op) {
    this.changes++;
    const elements = this.chart[op.list];
    if (op.removed) {
      op.removedAt.forEach((at, i) => {
        elements.splice(at, 0, op.removed[i]);
        this.remember(op.list, op.removed[i]);
      });
    } else if (op.added) {
      for (let i = 0; i < op.added.length; i++) this.forget(op.list, elements.pop());
    } else this.recolour(op, op.from);
  }

  // One more element at the end of `list`, put in operation `op`, which added the last elements
  // of that list (a joined line's segments are one operation).
  appendTo(op, element) {
    this.changes++;
    this.chart[op.list].push(element);
    op.added.push(element);
    this.remember(op.list, element);
  }

  // An operation that takes out of `list` the elements for which `drop(element)` holds, applied
  // (null when there is none).
  removeWhere(list, drop) {
    const removedAt = [];
    const removed = [];
    this.chart[list].forEach((element, at) => {
      if (drop(element)) {
        removedAt.push(at);
        removed.push(element);
      }
    });
    if (removed.length === 0) return null;
    return this.applyOp({ list, removedAt: Int32Array.from(removedAt), removed });
  }

  // An operation that gives every element of entry `from`, of every list, entry `to`, applied;
  // answers with the operations (none when no element has `from`).
  recolourAll(from, to) {
    const ops = [];
    for (const list of LISTS) {
      const at = ENTRY_AT[list];
      const recoloured = [];
      this.chart[list].forEach((element, i) => element[at] === from && recoloured.push(i));
      if (recoloured.length > 0) ops.push(this.applyOp({ list, recoloured: Int32Array.from(recoloured), from, to }));
    }
    return ops;
  }

  // Internals -------------------------------------------------------------------------------

  recolour(op, to) {
    const elements = this.chart[op.list];
    const at = ENTRY_AT[op.list];
    for (const i of op.recoloured) {
      const element = elements[i];
      this.count(op.list, element, -1);
      element[at] = to;
      this.count(op.list, element, 1);
    }
  }

  remember(list, element) {
    this.count(list, element, 1);
    if (list === 'parts') this.indexPart(element, 1);
  }

  forget(list, element) {
    this.count(list, element, -1);
    if (list === 'parts') this.indexPart(element, -1);
  }

  count(list, element, by) {
    const noun = nounOf(list, element);
    if (noun < 0) return;
    const entry = element[ENTRY_AT[list]];
    let counts = this.tally.get(entry);
    if (!counts) this.tally.set(entry, (counts = new Int32Array(KIND_NOUNS.length)));
    counts[noun] += by;
  }

  indexPart(part, by) {
    const index = part[1] * this.chart.width + part[0];
    const here = this.partsAt.get(index);
    if (by > 0) {
      if (here) here.push(part);
      else this.partsAt.set(index, [part]);
      return;
    }
    if (!here) return;
    const at = here.indexOf(part);
    if (at >= 0) here.splice(at, 1);
    if (here.length === 0) this.partsAt.delete(index);
  }
}

const EMPTY_COUNTS = new Int32Array(KIND_NOUNS.length);
const NONE = [];
