import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { NO_STITCH } from '../chart/chartDocument.js';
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
//   tool, chooseTool, chosen (a palette index), choose
//   status          what the last edit did: { kind, count, thread, undone, redone } or null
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
      setStatus({ kind: done.kind, count: done.count, thread: done.thread, ...extra });
    },
    [repaint],
  );

  const paintWith = useCallback(() => (tool === 'eraser' ? NO_STITCH : chosen), [tool, chosen]);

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
      if (tool === 'fill') after(editor.fill(index, chosen));
      else if (tool === 'replace') after(editor.replace(index, chosen));
      else {
        repaint(editor.strokeStart(index, paintWith()));
        after(editor.strokeEnd());
      }
    },
    [editor, tool, chosen, after, repaint, paintWith],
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

  const undo = useCallback(() => editor && after(editor.undo(), { undone: true }), [editor, after]);
  const redo = useCallback(() => editor && after(editor.redo(), { redone: true }), [editor, after]);

  return { editor, version, tool, chooseTool, chosen, choose, status, pointer, apply, undo, redo };
}
