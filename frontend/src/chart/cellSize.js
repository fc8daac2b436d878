// Side of one stitch square in the exported JPEG, in pixels. A4 and A3 at 300 DPI are
// 2480x3508 and 3508x4961 pixels: a chart wider than tall is fitted across the long side,
// any other across the short side. Only the width is fitted.

export const MIN_CELL_SIZE = 5;

const sheets = {
  A4: { short: 2480, long: 3508 },
  A3: { short: 3508, long: 4961 },
};

export function cellSize(paper, chart, zoom) {
  let size;
  if (paper === 'SCREEN') {
    size = zoom * 2;
  } else {
    const sheet = sheets[paper] ?? sheets.A4;
    const across = chart.width > chart.height ? sheet.long : sheet.short;
    size = chart.width > 0 ? Math.floor(across / chart.width) : MIN_CELL_SIZE;
  }
  return Math.max(MIN_CELL_SIZE, size);
}
