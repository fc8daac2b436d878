import React, { forwardRef, useLayoutEffect, useRef } from 'react';
import { buildSquares } from '../chart/chartSquares.js';

// The chart as one square per stitch. React owns the grid element and its size; the squares
// inside are built by buildSquares once per chart, before the frame that shows it, and are left
// alone by zoom changes: the square size lives in one CSS variable (--zoom) on the grid, so a
// zoom change restyles the grid's own style only. Edits repaint their squares themselves
// (repaintSquares), never the whole grid.
// For assistive technology the grid is one picture named by `label`: its squares are not
// walked one by one. `pointer` holds the editing tools' pointer handlers.
function ChartGrid({ chart, zoom, label, pointer }, ref) {
  const grid = useRef(null);
  useLayoutEffect(() => {
    grid.current.replaceChildren(buildSquares(chart));
  }, [chart]);
  const setGrid = (el) => {
    grid.current = el;
    if (typeof ref === 'function') ref(el);
    else if (ref) ref.current = el;
  };

  const style = {
    '--zoom': `${zoom}px`,
    gridTemplateColumns: `repeat(${chart.width}, var(--zoom))`,
    gridTemplateRows: `repeat(${chart.height}, var(--zoom))`,
  };
  return (
    <div
      ref={setGrid}
      className={pointer ? 'stitch-grid editing' : 'stitch-grid'}
      style={style}
      data-testid="stitch-grid"
      role="img"
      aria-label={label}
      {...pointer}
    />
  );
}

export default forwardRef(ChartGrid);
