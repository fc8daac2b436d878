import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { NO_STITCH, sameThread } from '../chart/chartDocument.js';
import { ChartEditor } from '../chart/chartEditor.js';
import { PART_HALF_BACKWARD, PART_HALF_FORWARD } from '../chart/stitchKinds.js';
import { PART_TOOLS, POINT_TOOLS, StitchTools } from '../chart/stitchTools.js';

// The tools, their one-key shortcuts, and the tool a click of the chart applies.
export const TOOLS = [
  { id: 'pencil', key: 'p' },
  { id: 'fill', key: 'f' },
  { id: 'replace', key: 'r' },
  { id: 'eraser', key: 'e' },
  { id: 'eraseArea', key: '' },
  { id: 'pick', key: 'i' },
  { id: 'backstitch', key: 'b' },
  { id: 'half', key: 'h' },
  { id: 'quarter', key: 'q' },
  { id: 'threeQuarter', key: 't' },
  { id: 'knot', key: 'k' },
  { id: 'bead', key: 'o' },
];

const pointOf = (chart, index) => [index % chart.width, Math.floor(index / chart.width)];

const NO_EDITOR = Object.freeze({ counts: new Int32Array(0), canUndo: false, canRedo: false, edited: false, steps: 0 });
const noChanges = () => () => {};
const noEditor = () => NO_EDITOR;

// The edits of the chart on screen. `chart` is the chart shown (a new chart starts a new
// editor, without steps). The editor's state is read as a store (useSyncExternalStore): every
// edit, undo, redo, save and details change gives a new snapshot. The chart's view redraws the
// squares an edit changed itself, hearing them from the editor (ChartEditor.onCells).
// Answers with:
//   editor          the ChartEditor of the chart (null without a chart)
//   state           the editor's snapshot: { counts, canUndo, canRedo, edited, steps }
//   tool, chooseTool
//   chosen          the thread to paint with: a palette index, or a thread added from the whole
//                   range ({ ID, Name, Hex, R, G, B, Brand }), which joins the palette with its
//                   first stitch (the editor adds it then, and takes it out again when that step
//                   is undone)
//   chosenIndex     the chosen thread's palette index, null while the palette has it not
//   chosenEntry     the chosen thread's entry (null for none)
//   choose(index), add(thread)
//   tools           the StitchTools of the chart (part stitches, lines, knots and beads)
//   status          what the last edit did: { kind, noun, count, thread, entry, undone, redone }
//                   or null
//   press(index, shift, at)  the pointer went down on a square, at chart position `at` ([x, y]
//                   in stitches, fractions within the square): answers true when a stroke or a
//                   line started (pencil, eraser, backstitch), which drag(index, at) carries on
//                   and release(at) ends
//   apply(index, shift)  the tool at a square, as a click (the keyboard's Space): a line's end,
//                   a knot or a bead at the square's top-left corner; a half stitch '/' (with
//                   Shift '\'); a quarter or three-quarter in its top-left corner
//   endLine()       ends a joined line (Escape, Enter, a double click)
//   band            the line being drawn, from its last point to the pointer: band.now is
//                   { from, to } or null, band.listen(listener) hears it move (the view draws
//                   it; it moves with the pointer, so it is no state of the screen)
//   undo(), redo()
export function useChartEdits(chart) {
  const editor = useMemo(() => (chart ? new ChartEditor(chart) : null), [chart]);
  const tools = useMemo(() => (editor ? new StitchTools(editor) : null), [editor]);
  const line = useRef({ from: null, shift: false });
  const band = useMemo(() => bandStore(), []);
  const state = useSyncExternalStore(editor ? editor.subscribe : noChanges, editor ? editor.getSnapshot : noEditor);
  const [tool, chooseTool] = useState('pencil');
  const [chosen, choose] = useState(null);
  const [status, setStatus] = useState(null);
  const stroking = useRef(false);

  // A new chart: its first listed thread is chosen, and nothing has been said about it yet.
  useEffect(() => {
    setStatus(null);
    stroking.current = false;
    line.current = { from: null, shift: false };
    band.set(null);
    if (!editor) return;
    const counts = editor.counts;
    let first = counts.findIndex((n) => n > 0);
    if (first < 0) first = chart.palette.length > 0 ? 0 : null;
    choose(first);
  }, [editor, chart, band]);

  const after = useCallback((done, extra = {}) => {
    if (!done) return;
    setStatus({ kind: done.kind, noun: done.noun, count: done.count, thread: done.thread, entry: done.entry, ...extra });
  }, []);

  // The chosen thread as the palette has it now: an added thread is found again after every
  // edit, as its first stitch brings it into the palette and undoing that takes it out.
  let chosenIndex = typeof chosen === 'number' ? chosen : null;
  if (chosen !== null && typeof chosen === 'object' && chart) {
    const found = chart.palette.findIndex((entry) => sameThread(entry, chosen));
    chosenIndex = found >= 0 ? found : null;
  }
  let chosenEntry = typeof chosen === 'object' ? chosen : null;
  if (typeof chosen === 'number') chosenEntry = chart?.palette[chosen] ?? null;
  const target = chosenIndex ?? chosen;

  // A thread from the whole range: chosen, and listed until another is chosen. A thread the
  // chart has already is chosen, never added twice (the editor finds it in the palette).
  const add = useCallback((thread) => choose({ Brand: 'DMC', ...thread }), []);

  const paintWith = useCallback(() => (tool === 'eraser' ? NO_STITCH : target), [tool, target]);

  // The tool once at chart position `at` of square `index`: a click (`point`: the grid point it
  // means for lines, knots and beads) or the keyboard's Space (`shape`: the half it makes).
  const once = useCallback(
    (index, shift, at, point, shape = null) => {
      if (!editor) return;
      if (tool === 'pick') {
        const thread = tools.threadAt(...at);
        if (thread !== NO_STITCH) {
          choose(thread);
          setStatus({ kind: 'pick', thread });
        }
        return;
      }
      if (tool === 'eraseArea' || (tool === 'eraser' && shift)) {
        after(editor.fill(index, NO_STITCH));
        return;
      }
      if (tool === 'eraser') {
        const erased = tools.eraseNearest(...at);
        if (erased) after(erased);
        else {
          editor.strokeStart(index, NO_STITCH);
          after(editor.strokeEnd());
        }
        return;
      }
      if (chosen === null) return;
      if (tool === 'fill') after(editor.fill(index, target));
      else if (tool === 'replace') after(tools.replaceAt(...at, target));
      else if (PART_TOOLS[tool] !== undefined) after(tools.placePart(...at, tool, target, shape));
      else if (POINT_TOOLS[tool] !== undefined) after(tools.placePoint(point, tool, target));
      else if (tool === 'backstitch') {
        tools.lineClick(point, target);
        band.set(tools.lineLast && { from: tools.lineLast, to: tools.lineLast });
      } else {
        editor.strokeStart(index, target);
        after(editor.strokeEnd());
      }
    },
    [editor, tools, tool, chosen, target, after, band],
  );

  const apply = useCallback(
    (index, shift = false) => {
      if (!chart) return;
      const [x, y] = pointOf(chart, index);
      once(index, shift, [x + 0.25, y + 0.25], [x, y], shift ? PART_HALF_BACKWARD : PART_HALF_FORWARD);
    },
    [chart, once],
  );

  const endLine = useCallback(() => {
    if (!tools?.lineLast) return false;
    band.set(null);
    after(tools.lineEnd());
    return true;
  }, [tools, after, band]);

  const press = useCallback(
    (index, shift = false, at = null) => {
      if (!editor || !chart) return false;
      const where = at ?? pointOf(chart, index).map((v) => v + 0.5);
      if (tool === 'backstitch' && chosen !== null) {
        const from = tools.snap(...where, shift);
        line.current = { from, shift };
        band.set({ from: tools.lineLast ?? from, to: from });
        return true;
      }
      const stroke = (tool === 'pencil' && chosen !== null) || (tool === 'eraser' && !shift);
      if (tool === 'eraser' && stroke) {
        const erased = tools.eraseNearest(...where);
        if (erased) {
          after(erased);
          return false;
        }
      }
      if (!stroke) {
        once(index, shift, where, tools.snap(...where, shift));
        return false;
      }
      stroking.current = true;
      editor.strokeStart(index, paintWith());
      return true;
    },
    [editor, tools, chart, tool, chosen, once, paintWith, after, band],
  );
  const drag = useCallback(
    (index, at = null) => {
      if (line.current.from && at) {
        band.set({ from: tools.lineLast ?? line.current.from, to: tools.snap(...at, line.current.shift) });
        return;
      }
      if (stroking.current) editor?.strokeTo(index);
    },
    [editor, tools, band],
  );
  const release = useCallback(
    (at = null) => {
      const { from, shift } = line.current;
      if (from) {
        line.current = { from: null, shift: false };
        const to = at ? tools.snap(...at, shift) : from;
        if (!tools.lineLast && (to[0] !== from[0] || to[1] !== from[1])) {
          band.set(null);
          after(tools.drawLine(from, to, target));
        } else {
          tools.lineClick(to, target);
          band.set(tools.lineLast && { from: tools.lineLast, to: tools.lineLast });
        }
        return;
      }
      if (!stroking.current) return;
      stroking.current = false;
      after(editor.strokeEnd());
    },
    [editor, tools, after, target, band],
  );

  // Undoing the first stitch of a thread chosen by its chip takes the thread out of the palette:
  // it stays chosen as the thread it was.
  const undo = useCallback(() => {
    if (!editor) return;
    stroking.current = false;
    band.set(null);
    const entry = typeof chosen === 'number' ? editor.chart.palette[chosen] : null;
    after(editor.undo(), { undone: true });
    if (entry && chosen >= editor.chart.palette.length) choose(entry);
  }, [editor, after, chosen, band]);
  const redo = useCallback(() => {
    if (!editor) return;
    stroking.current = false;
    band.set(null);
    after(editor.redo(), { redone: true });
  }, [editor, after, band]);

  // Another tool ends the line being drawn.
  const pickTool = useCallback(
    (id) => {
      if (id !== 'backstitch') endLine();
      chooseTool(id);
    },
    [endLine],
  );

  return {
    editor,
    tools,
    state,
    tool,
    chooseTool: pickTool,
    chosen,
    chosenIndex,
    chosenEntry,
    choose,
    add,
    status,
    press,
    drag,
    release,
    apply,
    endLine,
    band,
    undo,
    redo,
  };
}

// The line being drawn, for the view alone: { from, to } or null; `listen(listener)` hears it
// move.
function bandStore() {
  const listeners = new Set();
  let now = null;
  return {
    get now() {
      return now;
    },
    set(value) {
      now = value || null;
      for (const listener of [...listeners]) listener(now);
    },
    listen(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
