import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { NO_STITCH, sameThread } from '../chart/chartDocument.js';
import { ChartEditor } from '../chart/chartEditor.js';

// The tools, their one-key shortcuts, and the tool a click of the chart applies.
export const TOOLS = [
  { id: 'pencil', key: 'p' },
  { id: 'fill', key: 'f' },
  { id: 'replace', key: 'r' },
  { id: 'eraser', key: 'e' },
  { id: 'eraseArea', key: '' },
  { id: 'pick', key: 'i' },
];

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
//   status          what the last edit did: { kind, count, thread, entry, undone, redone } or null
//   press(index, shift)  the pointer went down on a square: answers true when a stroke started
//                   (pencil and eraser), which drag(index) carries on and release() ends
//   apply(index, shift)  the tool at a square, as a click (the keyboard's Space)
//   undo(), redo()
export function useChartEdits(chart) {
  const editor = useMemo(() => (chart ? new ChartEditor(chart) : null), [chart]);
  const state = useSyncExternalStore(editor ? editor.subscribe : noChanges, editor ? editor.getSnapshot : noEditor);
  const [tool, chooseTool] = useState('pencil');
  const [chosen, choose] = useState(null);
  const [status, setStatus] = useState(null);
  const stroking = useRef(false);

  // A new chart: its first listed thread is chosen, and nothing has been said about it yet.
  useEffect(() => {
    setStatus(null);
    stroking.current = false;
    if (!editor) return;
    const counts = editor.counts;
    let first = counts.findIndex((n) => n > 0);
    if (first < 0) first = chart.palette.length > 0 ? 0 : null;
    choose(first);
  }, [editor, chart]);

  const after = useCallback((done, extra = {}) => {
    if (!done) return;
    setStatus({ kind: done.kind, count: done.count, thread: done.thread, entry: done.entry, ...extra });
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

  // One click (or Space) of the tool on square `index`; pencil and eraser paint one square.
  const apply = useCallback(
    (index, shift = false) => {
      if (!editor) return;
      if (tool === 'pick') {
        const thread = editor.pick(index);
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
      if (chosen === null && tool !== 'eraser') return;
      if (tool === 'fill') after(editor.fill(index, target));
      else if (tool === 'replace') after(editor.replace(index, target));
      else {
        editor.strokeStart(index, paintWith());
        after(editor.strokeEnd());
      }
    },
    [editor, tool, chosen, target, after, paintWith],
  );

  const press = useCallback(
    (index, shift = false) => {
      if (!editor) return false;
      const stroke = (tool === 'pencil' && chosen !== null) || (tool === 'eraser' && !shift);
      if (!stroke) {
        apply(index, shift);
        return false;
      }
      stroking.current = true;
      editor.strokeStart(index, paintWith());
      return true;
    },
    [editor, tool, chosen, apply, paintWith],
  );
  const drag = useCallback((index) => stroking.current && editor?.strokeTo(index), [editor]);
  const release = useCallback(() => {
    if (!stroking.current) return;
    stroking.current = false;
    after(editor.strokeEnd());
  }, [editor, after]);

  // Undoing the first stitch of a thread chosen by its chip takes the thread out of the palette:
  // it stays chosen as the thread it was.
  const undo = useCallback(() => {
    if (!editor) return;
    stroking.current = false;
    const entry = typeof chosen === 'number' ? editor.chart.palette[chosen] : null;
    after(editor.undo(), { undone: true });
    if (entry && chosen >= editor.chart.palette.length) choose(entry);
  }, [editor, after, chosen]);
  const redo = useCallback(() => {
    if (!editor) return;
    stroking.current = false;
    after(editor.redo(), { redone: true });
  }, [editor, after]);

  return { editor, state, tool, chooseTool, chosen, chosenIndex, chosenEntry, choose, add, status, press, drag, release, apply, undo, redo };
}
