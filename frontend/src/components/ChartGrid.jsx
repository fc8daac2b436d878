import React, { memo } from 'react';

// The chart as one square per stitch. The square size lives in one CSS variable (--zoom) on
// the grid, so a zoom change touches only the grid's own style: the 60,000 squares of a large
// chart are built once per chart and never re-rendered for a zoom change.

function squareClass(row, col) {
  let name = 'stitch-pixel';
  if (col % 10 === 0) name += ' major-grid-x';
  if (row % 10 === 0) name += ' major-grid-y';
  return name;
}

// Rows and columns are counted from 1 in what the stitcher sees (classes, tooltips);
// keys use the zero-based position.
const Squares = memo(function Squares({ pixels }) {
  const squares = [];
  for (let r = 0; r < pixels.length; r++) {
    const row = pixels[r];
    for (let c = 0; c < row.length; c++) {
      const hex = row[c];
      squares.push(
        <div
          key={`${r},${c}`}
          className={squareClass(r + 1, c + 1)}
          title={`X: ${c + 1}, Y: ${r + 1} - Hex: ${hex}`}
          style={{ backgroundColor: hex }}
        />,
      );
    }
  }
  return squares;
});

// For assistive technology the grid is one picture named by `label`: its squares are not
// walked one by one.
export default function ChartGrid({ chart, zoom, label }) {
  const style = {
    '--zoom': `${zoom}px`,
    gridTemplateColumns: `repeat(${chart.width}, var(--zoom))`,
    gridTemplateRows: `repeat(${chart.height}, var(--zoom))`,
  };
  return (
    <div className="stitch-grid" style={style} data-testid="stitch-grid" role="img" aria-label={label}>
      <Squares pixels={chart.pixels} />
    </div>
  );
}
