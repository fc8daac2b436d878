import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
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

// The edits of the chart on screen. `chart` is the chart shown (a new chart starts a new
// editor, without steps); `squares` gives the grid's element, whose squares an edit repaints
// directly (a drag repaints only the squares it crosses, never the whole chart).
// Answers with:
//   editor          the ChartEditor of the chart (null without a chart)
//   version         grows with every edit, undo and redo: what follows the counts reads it
//   tool, chooseTool
//   chosen          the thread to paint with: a palette index, or a thread added from the whole
//                   range ({ ID, Name, Hex, R, G, B, Brand }), which joins the palette with its
//                   first stitch (the editor adds it then, and takes it out again when that step
//                   is undone)
//   chosenIndex     the chosen thread's palette index, null while the palette has it not
//   chosenEntry     the chosen thread's entry (null for none)
//   choose(index), add(thread)
//   status          what the last edit did: { kind, count, thread, entry, undone, redone } or null
//   pointer         pointer handlers for the grid
//   apply(index, shift)  the tool at a square, as a click (the keyboard's Space)
//   undo(), redo()
export function useChartEdits(chart, squares, repaint) {
  const editor = useMemo(() => (chart ? new ChartEditor(chart) : null), [chart]);
  const [version, setVersion] = useState(0);
  const [tool, chooseTool] = useState('pencil');
  const [chosen, choose] = useState(null);
  const [status, setStatus] = useState(null);
  const dragging = useRef(false);

  // A new chart: its first listed thread is chosen, and nothing has been said about it yet.
  useEffect(() => {
    setStatus(null);
    if (!editor) return;
    const counts = editor.counts;
    let first = counts.findIndex((n) => n > 0);
    if (first < 0) first = chart.palette.length > 0 ? 0 : null;
    choose(first);
  }, [editor, chart]);

  const after = useCallback(
    (done, extra = {}) => {
      if (!done) return;
      repaint(done.changed);
      setVersion((v) => v + 1);
      setStatus({ kind: done.kind, count: done.count, thread: done.thread, entry: done.entry, ...extra });
    },
    [repaint],
  );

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

  // One click (or Space) of the tool on square `index`; pencil and eraser start a stroke that
  // `pointer` carries on.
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
        repaint(editor.strokeStart(index, paintWith()));
        after(editor.strokeEnd());
      }
    },
    [editor, tool, chosen, target, after, repaint, paintWith],
  );

  const squareAt = useCallback(
    (e) => {
      const grid = squares();
      if (!grid || !chart) return null;
      // The grid is its border and padding around squares of one size with 1-pixel gaps: one
      // square and its gap are a width'th of the inside and one gap.
      const box = grid.getBoundingClientRect();
      const style = getComputedStyle(grid);
      const inset = (parseFloat(style.paddingLeft) || 0) + (parseFloat(style.borderLeftWidth) || 0);
      const pitch = (box.width - 2 * inset + 1) / chart.width;
      const x = Math.floor((e.clientX - box.left - inset) / pitch);
      const y = Math.floor((e.clientY - box.top - inset) / pitch);
      if (x < 0 || y < 0 || x >= chart.width || y >= chart.height) return null;
      return y * chart.width + x;
    },
    [squares, chart],
  );

  const pointer = useMemo(
    () => ({
      onPointerDown: (e) => {
        if (e.button !== 0 || !editor) return;
        const index = squareAt(e);
        if (index === null) return;
        e.preventDefault();
        const stroke = (tool === 'pencil' && chosen !== null) || (tool === 'eraser' && !e.shiftKey);
        if (!stroke) {
          apply(index, e.shiftKey);
          return;
        }
        e.currentTarget.setPointerCapture?.(e.pointerId);
        dragging.current = true;
        repaint(editor.strokeStart(index, paintWith()));
      },
      onPointerMove: (e) => {
        if (!dragging.current) return;
        const index = squareAt(e);
        if (index !== null) repaint(editor.strokeTo(index));
      },
      onPointerUp: () => {
        if (!dragging.current) return;
        dragging.current = false;
        after(editor.strokeEnd());
      },
      onPointerCancel: () => {
        if (!dragging.current) return;
        dragging.current = false;
        after(editor.strokeEnd());
      },
    }),
    [editor, tool, chosen, squareAt, apply, repaint, paintWith, after],
  );

  // Undoing the first stitch of a thread chosen by its chip takes the thread out of the palette:
  // it stays chosen as the thread it was.
  const undo = useCallback(() => {
    if (!editor) return;
    const entry = typeof chosen === 'number' ? editor.chart.palette[chosen] : null;
    after(editor.undo(), { undone: true });
    if (entry && chosen >= editor.chart.palette.length) choose(entry);
  }, [editor, after, chosen]);
  const redo = useCallback(() => editor && after(editor.redo(), { redone: true }), [editor, after]);

  return { editor, version, tool, chooseTool, chosen, chosenIndex, chosenEntry, choose, add, status, pointer, apply, undo, redo };
}
