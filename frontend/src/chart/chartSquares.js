// The chart's squares, one element per stitch, built straight with the DOM: a chart of 200 x 300
// stitches is 60,000 elements, and a keyed React list of that size costs seconds to reconcile
// against the previous chart (each inserted square looks for its next settled sibling). Built
// here into a fragment, a new chart goes into the page in one insertion, as plain DOM code would.

// Rows and columns are counted from 1 in what the stitcher sees (major lines, tooltips).
export function squareClass(row, col) {
  let name = 'stitch-pixel';
  if (col % 10 === 0) name += ' major-grid-x';
  if (row % 10 === 0) name += ' major-grid-y';
  return name;
}

import { NO_STITCH, entryColor } from './chartDocument.js';

export const squareTitle = (row, col, hex) => (hex ? `X: ${col}, Y: ${row} - Hex: ${hex}` : `X: ${col}, Y: ${row}`);

// Gives `square`, at `row` and `col` (from 1), the look of palette entry `entry` (undefined for
// bare fabric, which shows as the fabric between the grid's lines): a blend shows its mix.
export function paintSquare(square, row, col, entry) {
  const hex = entry && entryColor(entry);
  square.title = squareTitle(row, col, hex);
  square.style.backgroundColor = hex || '';
  square.classList.toggle('no-stitch', !entry);
}

// A fragment holding one row element per row of `chart`, from the top, each holding one square
// per stitch from left to right. The rows let the engine skip the layout and drawing of the rows
// scrolled out of the chart's box (see .stitch-row).
export function buildSquares(chart, doc = document) {
  const { width, height, cells, palette } = chart;
  const fragment = doc.createDocumentFragment();
  for (let r = 0; r < height; r++) {
    const line = doc.createElement('div');
    line.className = 'stitch-row';
    for (let c = 0; c < width; c++) {
      const square = doc.createElement('div');
      const index = cells[r * width + c];
      const entry = index === NO_STITCH ? undefined : palette[index];
      square.className = squareClass(r + 1, c + 1) + (entry ? '' : ' no-stitch');
      const hex = entry && entryColor(entry);
      square.title = squareTitle(r + 1, c + 1, hex);
      if (hex) square.style.backgroundColor = hex;
      line.appendChild(square);
    }
    fragment.appendChild(line);
  }
  return fragment;
}

// Repaints the squares at `indices` of the grid element `grid` from `chart`'s cells.
export function repaintSquares(grid, chart, indices) {
  const { width, cells, palette } = chart;
  for (const at of indices) {
    const row = Math.floor(at / width);
    const col = at - row * width;
    const square = grid.children[row]?.children[col];
    if (!square) continue;
    const index = cells[at];
    paintSquare(square, row + 1, col + 1, index === NO_STITCH ? undefined : palette[index]);
  }
}
