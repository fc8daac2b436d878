import { NO_STITCH, sameThread } from './chartDocument.js';
import { StitchKinds } from './stitchKinds.js';

// The stitcher's edits of a chart (see chartDocument.js): pencil, fill, replace, eraser, erase
// area and pick, with undo and redo. The editor changes the chart's cells and palette in place
// and keeps each thread's stitch count as it goes, so nothing is counted again after an edit.
//
// A thread to paint with is a palette index, NO_STITCH (the eraser), or a thread that is not in
// the palette yet ({ ID, Name, Hex, R, G, B, Brand }), which joins the palette with the first
// stitch painted in it, and leaves it again when that step is undone.
//
// Every edit is one step: a whole pencil stroke, a fill, a replace. A step is kept as the
// squares it changed, the one thread it painted and what they held before (one thread for a
// fill, an erased area or a replace, which only ever change squares of one thread), never as a
// copy of the chart: a fill of 30,000 squares keeps 120 kB, a chart of 200 × 300 copied 240 kB.
// The oldest steps go beyond MAX_STEPS.
//
// Each edit answers with { changed, count, thread, entry } (the squares whose thread changed, how
// many, the thread painted and its palette entry, null for the eraser; an undo names the entry
// even when it took a thread out of the palette) or null when it changed nothing (no step is
// kept then).
//
// The editor is a store for the screen: `subscribe(listener)` hears every change of what the
// screen shows about it, `snapshot` is an object that is replaced (never changed) with each:
// { counts, canUndo, canRedo, edited, steps, kinds } (steps: the number of steps done; kinds:
// StitchKinds' count of changes, which the counts of the other kinds follow). A stroke's
// middle squares are not told (its start and end are): a drag redraws its squares through
// `onCells(listener)`, which hears every square changed, as the indices changed, at once.
//
// Part stitches, lines and points (stitchKinds.js, edited by stitchTools.js) share the history: a
// step may carry `kinds` (a change of those lists, reverted on undo), `thread` (the thread it
// placed, when its squares were only cleared: a part stitch takes its square's full cross out),
// `noun` (what it made, for the status line) and `count` (how many things it changed, when not
// only squares). A stroke takes out the part stitches of every square it changes, and the
// eraser's stroke those of every square it crosses; replace gives every kind the new thread.
// `pending` is an edit still open (a joined line), ended as a step before any other.

export const MAX_STEPS = 250;

export class ChartEditor {
  constructor(chart) {
    this.chart = chart;
    this.counts = [...countsOf(chart)];
    this.done = [];
    this.undone = [];
    this.savedAt = 0; // the number of steps done when the chart was last saved or opened
    this.dropped = false; // steps went beyond MAX_STEPS since the save
    this.detailsChanged = false;
    this.stroke = null;
    this.kinds = new StitchKinds(chart);
    this.pending = null;
    this.listeners = new Set();
    this.cellListeners = new Set();
    this.kindListeners = new Set();
    this.current = null;
  }

  subscribe = (listener) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  onCells(listener) {
    this.cellListeners.add(listener);
    return () => this.cellListeners.delete(listener);
  }

  // `listener(ops)` hears every change of the part stitches, lines and points, as the operations
  // that made it (stitchKinds.js), as it happens.
  onKinds(listener) {
    this.kindListeners.add(listener);
    return () => this.kindListeners.delete(listener);
  }

  get snapshot() {
    this.current ??= {
      counts: Int32Array.from(this.counts),
      canUndo: this.canUndo,
      canRedo: this.canRedo,
      edited: this.edited,
      steps: this.done.length,
      kinds: this.kinds.changes,
    };
    return this.current;
  }

  getSnapshot = () => this.snapshot;

  changed() {
    this.current = null;
    for (const listener of [...this.listeners]) listener();
  }

  cellsChanged(indices) {
    if (indices.length > 0) for (const listener of [...this.cellListeners]) listener(indices);
  }

  kindsChanged(ops) {
    if (ops?.length > 0) for (const listener of [...this.kindListeners]) listener(ops);
  }

  get canUndo() {
    return this.done.length > 0;
  }

  get canRedo() {
    return this.undone.length > 0;
  }

  // Whether the chart differs from the one last saved or opened.
  get edited() {
    return this.dropped || this.detailsChanged || this.done.length !== this.savedAt || this.stroke !== null || this.pending !== null;
  }

  markSaved() {
    this.savedAt = this.done.length;
    this.dropped = false;
    this.detailsChanged = false;
    this.changed();
  }

  // The chart's title, designer and copyright ({ title, designer, copyright }): not a step of
  // its own, but an edit that is unsaved until the chart is saved.
  setDetails(details) {
    const { chart } = this;
    if (['title', 'designer', 'copyright'].every((k) => chart[k] === details[k])) return false;
    Object.assign(chart, { title: details.title, designer: details.designer, copyright: details.copyright });
    this.detailsChanged = true;
    this.changed();
    return true;
  }

  // Pick: the thread of the square at `index` (NO_STITCH for bare fabric).
  pick(index) {
    return this.chart.cells[index];
  }

  // Pencil and eraser: a stroke starts on a square, goes on through every square between the
  // last one and the next (a line, so a fast pointer leaves no gap), and ends as one step.
  strokeStart(index, thread) {
    this.endPending();
    this.stroke = { thread, before: new Map(), last: index, added: null, kinds: [], parts: 0 };
    const changed = this.strokeTo(index);
    this.changed();
    return changed;
  }

  strokeTo(index) {
    const stroke = this.stroke;
    if (!stroke) return [];
    const { width } = this.chart;
    const changed = [];
    const kindsBefore = stroke.kinds.length;
    for (const at of lineBetween(stroke.last, index, width)) {
      const was = this.chart.cells[at];
      const value = this.threadValue(stroke);
      const parts = this.kinds.partsOf(at).length > 0;
      if (was === value && !parts) continue;
      if (parts) {
        const op = this.kinds.removeWhere('parts', (p) => p[1] * width + p[0] === at);
        stroke.kinds.push(op);
        stroke.parts += op.removed.length;
      }
      if (!stroke.before.has(at)) stroke.before.set(at, was);
      this.set(at, value);
      changed.push(at);
    }
    stroke.last = index;
    this.cellsChanged(changed);
    if (stroke.kinds.length > kindsBefore) this.kindsChanged(stroke.kinds.slice(kindsBefore));
    return changed;
  }

  strokeEnd() {
    const stroke = this.stroke;
    if (!stroke) return null;
    this.stroke = null;
    // A square painted and painted back within the stroke is no change.
    const indices = [];
    const before = [];
    for (const [at, was] of stroke.before)
      if (this.chart.cells[at] !== was) {
        indices.push(at);
        before.push(was);
      }
    if (indices.length === 0 && stroke.parts === 0) {
      if (stroke.added) this.dropAdded();
      this.changed();
      return null;
    }
    const step = { kind: 'paint', indices: Int32Array.from(indices), before: compact(before), after: this.valueOf(stroke), added: stroke.added };
    if (stroke.parts > 0) Object.assign(step, { kinds: stroke.kinds, count: indices.length + stroke.parts });
    return this.keep(step);
  }

  // Fill (and, with NO_STITCH, erase area): the squares of the clicked square's thread that
  // touch it by an edge, and those that touch them, across the whole area.
  fill(index, thread) {
    const from = this.chart.cells[index];
    if (typeof thread === 'number' && from === thread) return null;
    const area = connectedArea(this.chart, index);
    return this.paintAll('fill', area, from, thread);
  }

  // Replace: every square, part stitch, line and point of the clicked square's thread (or of
  // thread `from`, what the pointer is over) becomes `thread`. Bare fabric has no thread to
  // replace but its squares.
  replace(index, thread, from = this.chart.cells[index]) {
    if (typeof thread === 'number' && from === thread) return null;
    const { cells } = this.chart;
    const all = [];
    for (let i = 0; i < cells.length; i++) if (cells[i] === from) all.push(i);
    const holder = { thread, added: null };
    const value = this.threadValue(holder);
    const kinds = from === NO_STITCH || value === from ? [] : this.kinds.recolourAll(from, value);
    const recoloured = kinds.reduce((n, op) => n + op.recoloured.length, 0);
    if (value === from || all.length + recoloured === 0) {
      if (holder.added) this.dropAdded();
      return null;
    }
    for (const at of all) this.set(at, value);
    this.cellsChanged(all);
    this.kindsChanged(kinds);
    const step = { kind: 'replace', indices: Int32Array.from(all), before: from, after: value, added: holder.added };
    if (recoloured > 0) Object.assign(step, { kinds, count: all.length + recoloured });
    return this.keep(step);
  }

  undo() {
    this.endPending();
    const step = this.done.pop();
    if (!step) return null;
    const { indices, before } = step;
    const result = this.resultOf(step);
    for (let i = 0; i < indices.length; i++) this.set(indices[i], typeof before === 'number' ? before : before[i]);
    if (step.kinds) this.kinds.revert(step.kinds);
    if (step.added) this.dropAdded();
    this.undone.push(step);
    this.cellsChanged(indices);
    this.kindsChanged(step.kinds);
    this.changed();
    return { ...result, undone: true };
  }

  redo() {
    this.endPending();
    const step = this.undone.pop();
    if (!step) return null;
    if (step.added) this.addThread(step.added);
    for (const at of step.indices) this.set(at, step.after);
    if (step.kinds) this.kinds.apply(step.kinds);
    this.done.push(step);
    this.cellsChanged(step.indices);
    this.kindsChanged(step.kinds);
    this.changed();
    return this.resultOf(step);
  }

  // Ends the stroke or joined line still open, as a step.
  endPending() {
    this.strokeEnd();
    this.pending?.end();
  }

  // Internals -------------------------------------------------------------------------------

  paintAll(kind, indices, from, thread) {
    const holder = { thread, added: null };
    const value = this.threadValue(holder);
    if (value === from) return null;
    for (const at of indices) this.set(at, value);
    this.cellsChanged(indices);
    return this.keep({ kind, indices, before: from, after: value, added: holder.added });
  }

  // The palette index of a stroke's or a fill's thread; a thread new to the chart joins the
  // palette here, once.
  threadValue(holder) {
    if (typeof holder.thread === 'number') return holder.thread;
    if (!holder.added) {
      const found = this.chart.palette.findIndex((e) => sameThread(e, holder.thread));
      if (found >= 0) {
        holder.thread = found;
        return found;
      }
      holder.added = holder.thread;
      this.addThread(holder.thread);
    }
    return this.chart.palette.length - 1;
  }

  valueOf(holder) {
    return typeof holder.thread === 'number' ? holder.thread : this.chart.palette.length - 1;
  }

  addThread(entry) {
    this.chart.palette.push(entry);
    this.counts.push(0);
  }

  dropAdded() {
    this.chart.palette.pop();
    this.counts.pop();
  }

  set(at, value) {
    const was = this.chart.cells[at];
    if (was !== NO_STITCH) this.counts[was]--;
    if (value !== NO_STITCH) this.counts[value]++;
    this.chart.cells[at] = value;
  }

  keep(step) {
    // A new step after undoing past the saved chart: the saved chart cannot come back by undo
    // or redo any more.
    if (this.savedAt > this.done.length) this.savedAt = -1;
    this.done.push(step);
    this.undone = [];
    if (this.done.length > MAX_STEPS) {
      this.done.shift();
      this.savedAt--;
      if (this.savedAt < 0) this.dropped = true;
    }
    this.changed();
    return this.resultOf(step);
  }

  resultOf(step) {
    const thread = step.thread ?? step.after;
    const result = { kind: step.kind, changed: step.indices, count: step.count ?? step.indices.length, thread, entry: this.entryOf(thread) };
    if (step.noun) result.noun = step.noun;
    if (step.kinds) result.kinds = step.kinds;
    return result;
  }

  entryOf(thread) {
    return thread === NO_STITCH ? null : this.chart.palette[thread];
  }
}

function countsOf(chart) {
  const counts = new Int32Array(chart.palette.length);
  for (const c of chart.cells) if (c !== NO_STITCH) counts[c]++;
  return counts;
}

// What the squares held: one number when they all held the same thread, else a small array
// (palette indices fit 16 bits: a chart has at most 1000 threads).
function compact(values) {
  if (values.every((v) => v === values[0])) return values[0];
  return Int16Array.from(values);
}

// The squares of a straight line from square `from` to square `to`, both included, each
// touching the one before by an edge or a corner.
export function lineBetween(from, to, width) {
  let x = from % width;
  let y = Math.floor(from / width);
  const x1 = to % width;
  const y1 = Math.floor(to / width);
  const dx = Math.abs(x1 - x);
  const dy = -Math.abs(y1 - y);
  const sx = x < x1 ? 1 : -1;
  const sy = y < y1 ? 1 : -1;
  let err = dx + dy;
  const line = [y * width + x];
  while (x !== x1 || y !== y1) {
    const e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
    line.push(y * width + x);
  }
  return line;
}

// The squares of the clicked square's thread connected to it through edges.
export function connectedArea(chart, start) {
  const { width, height, cells } = chart;
  const value = cells[start];
  const seen = new Uint8Array(cells.length);
  const stack = new Int32Array(cells.length);
  const area = new Int32Array(cells.length);
  let top = 0;
  let found = 0;
  stack[top++] = start;
  seen[start] = 1;
  while (top > 0) {
    const at = stack[--top];
    area[found++] = at;
    const x = at % width;
    const y = (at - x) / width;
    const visit = (next) => {
      if (!seen[next] && cells[next] === value) {
        seen[next] = 1;
        stack[top++] = next;
      }
    };
    if (x > 0) visit(at - 1);
    if (x < width - 1) visit(at + 1);
    if (y > 0) visit(at - width);
    if (y < height - 1) visit(at + width);
  }
  return area.slice(0, found);
}
