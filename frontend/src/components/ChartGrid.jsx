import React, { forwardRef, useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import { buildSquares, repaintSquares } from '../chart/chartSquares.js';

// The chart as one square per stitch. React owns the grid element and its size; the squares
// inside are built by buildSquares once per chart, before the frame that shows it, and are left
// alone by zoom changes: the square size lives in one CSS variable (--zoom) on the grid, so a
// zoom change restyles the grid's own style only. Edits repaint their squares themselves
// (repaintSquares, told by the editor), never the whole grid.
// For assistive technology the grid is one picture named by `label`: its squares are not
// walked one by one. `edits` (useChartEdits) takes the pointer's presses, drags and releases.
function ChartGrid({ chart, editor, zoom, label, edits }, ref) {
  const grid = useRef(null);
  useLayoutEffect(() => {
    grid.current.replaceChildren(buildSquares(chart));
  }, [chart]);
  useEffect(() => editor?.onCells((indices) => repaintSquares(grid.current, chart, indices)), [editor, chart]);
  const setGrid = (el) => {
    grid.current = el;
    if (typeof ref === 'function') ref(el);
    else if (ref) ref.current = el;
  };

  const pointer = useMemo(() => {
    // The grid is its border and padding around squares of one size with 1-pixel gaps: one
    // square and its gap are a width'th of the inside and one gap.
    // The pointer's chart position, in stitches (fractions within a square).
    const positionAt = (e) => {
      const box = grid.current.getBoundingClientRect();
      const style = getComputedStyle(grid.current);
      const inset = (parseFloat(style.paddingLeft) || 0) + (parseFloat(style.borderLeftWidth) || 0);
      const pitch = (box.width - 2 * inset + 1) / chart.width;
      return [(e.clientX - box.left - inset) / pitch, (e.clientY - box.top - inset) / pitch];
    };
    const squareAt = ([px, py]) => {
      const x = Math.floor(px);
      const y = Math.floor(py);
      if (x < 0 || y < 0 || x >= chart.width || y >= chart.height) return null;
      return y * chart.width + x;
    };
    const end = (e) => edits.release(positionAt(e));
    return {
      onPointerDown: (e) => {
        if (e.button !== 0) return;
        const at = positionAt(e);
        const index = squareAt(at);
        if (index === null) return;
        e.preventDefault();
        if (edits.press(index, e.shiftKey, at)) e.currentTarget.setPointerCapture?.(e.pointerId);
      },
      onPointerMove: (e) => {
        const at = positionAt(e);
        const index = squareAt(at);
        if (index !== null) edits.drag(index, at);
      },
      onPointerUp: end,
      onPointerCancel: end,
      onDoubleClick: () => edits.endLine(),
    };
  }, [chart, edits]);

  const style = {
    '--zoom': `${zoom}px`,
    gridTemplateColumns: `repeat(${chart.width}, var(--zoom))`,
    gridTemplateRows: `repeat(${chart.height}, var(--zoom))`,
  };
  return (
    <div
      ref={setGrid}
      className="stitch-grid editing"
      style={style}
      data-testid="stitch-grid"
      role="img"
      aria-label={label}
      {...pointer}
    />
  );
}

export default forwardRef(ChartGrid);
