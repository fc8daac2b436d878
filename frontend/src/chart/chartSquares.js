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

export const squareTitle = (row, col, hex) => `X: ${col}, Y: ${row} - Hex: ${hex}`;

// A fragment holding one row element per entry of `pixels`, from the top, each holding one
// square per stitch from left to right. The rows let the engine skip the layout and drawing of
// the rows scrolled out of the chart's box (see .stitch-row).
export function buildSquares(pixels, doc = document) {
  const fragment = doc.createDocumentFragment();
  for (let r = 0; r < pixels.length; r++) {
    const row = pixels[r];
    const line = doc.createElement('div');
    line.className = 'stitch-row';
    for (let c = 0; c < row.length; c++) {
      const square = doc.createElement('div');
      square.className = squareClass(r + 1, c + 1);
      square.title = squareTitle(r + 1, c + 1, row[c]);
      square.style.backgroundColor = row[c];
      line.appendChild(square);
    }
    fragment.appendChild(line);
  }
  return fragment;
}
