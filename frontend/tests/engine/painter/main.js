// The chart's painter alone on a page, for the Chromium suite: window.painter.make(chart, view)
// draws a chart and answers pixels back.
import { ChartPainter } from '../../../src/chart/chartPainter.js';

let painter = null;
window.painter = {
  // `chart`: { width, height, palette, cells (an array) }; `view`: setView's { zoom, ... }.
  make(chart, view, symbols = []) {
    const canvas = document.getElementById('chart');
    painter = new ChartPainter(canvas, { ...chart, cells: Int32Array.from(chart.cells) }, (i) => symbols[i] ?? '');
    painter.setView({ left: 0, top: 0, ratio: 1, view: 'colours', ...view });
    return [canvas.width, canvas.height];
  },
  set(view) {
    painter.setView(view);
  },
  // Changes the chart's cells without telling the painter, as the editor does before it tells.
  change(changes) {
    for (const [at, value] of changes) painter.chart.cells[at] = value;
  },
  redraw(indices) {
    painter.redraw(indices);
  },
  cursor(index) {
    painter.setCursor(index);
  },
  hover(index) {
    painter.setHover(index);
  },
  layers(n) {
    painter.setLayers(
      Array.from({ length: n }, () => ({
        draw(ctx, frame) {
          ctx.fillStyle = '#ff00ff';
          ctx.fillRect(frame.x(1), frame.y(1), frame.pitch / 2, frame.pitch / 2);
        },
      })),
    );
  },
  // The pixels of a rectangle of the canvas, as '#rrggbb' row by row.
  pixels(x, y, w, h) {
    const data = document.getElementById('chart').getContext('2d').getImageData(x, y, w, h).data;
    const rows = [];
    for (let r = 0; r < h; r++) {
      const row = [];
      for (let c = 0; c < w; c++) {
        const i = (r * w + c) * 4;
        row.push(`#${[0, 1, 2].map((k) => data[i + k].toString(16).padStart(2, '0')).join('')}`);
      }
      rows.push(row);
    }
    return rows;
  },
};
