import React, { useLayoutEffect, useRef } from 'react';
import { buildSquares } from '../chart/chartSquares.js';

// The chart as one square per stitch. React owns the grid element and its size; the squares
// inside are built by buildSquares once per chart, before the frame that shows it, and are left
// alone by zoom changes: the square size lives in one CSS variable (--zoom) on the grid, so a
// zoom change restyles the grid's own style only.
// For assistive technology the grid is one picture named by `label`: its squares are not
// walked one by one.
export default function ChartGrid({ chart, zoom, label }) {
  const grid = useRef(null);
  useLayoutEffect(() => {
    grid.current.replaceChildren(buildSquares(chart.pixels));
  }, [chart]);

  const style = {
    '--zoom': `${zoom}px`,
    gridTemplateColumns: `repeat(${chart.width}, var(--zoom))`,
    gridTemplateRows: `repeat(${chart.height}, var(--zoom))`,
  };
  return (
    <div
      ref={grid}
      className="stitch-grid"
      style={style}
      data-testid="stitch-grid"
      role="img"
      aria-label={label}
    />
  );
}
