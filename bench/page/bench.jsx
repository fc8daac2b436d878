// Times the chart's painter against a plain canvas drawing the same squares, in one engine: both
// draw the part of a 200 x 300 chart that shows in a 900 x 600 box, at zoom 10, and again at each
// zoom. A run ends after the next painted frame.
import { ChartPainter } from '../../frontend/src/chart/chartPainter.js';
import { contentSide } from '../../frontend/src/chart/chartGeometry.js';
import { plainCanvas } from '../window/page/probe_kit.js';
import '../../frontend/src/styles.css';

const stage = document.getElementById('stage');

// A chart of width x height stitches from a 40-colour palette, in patches like a photo's.
function makeChart(width, height) {
  const palette = Array.from({ length: 40 }, (_, i) => {
    const v = (i * 2654435761) >>> 8;
    const Hex = `#${(v & 0xffffff).toString(16).padStart(6, '0')}`;
    return { ID: String(100 + i), Name: `T${i}`, Hex, R: 0, G: 0, B: 0, Brand: 'DMC' };
  });
  const cells = new Int32Array(width * height);
  for (let r = 0; r < height; r++)
    for (let c = 0; c < width; c++) cells[r * width + c] = (Math.floor(r / 7) * 13 + Math.floor(c / 5) * 7) % 40;
  return { width, height, palette, cells };
}

const painted = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

// Milliseconds spent in script alone, and until the result was painted.
async function timed(work) {
  await painted();
  const t0 = performance.now();
  work();
  const script = performance.now() - t0;
  await painted();
  return { script, total: performance.now() - t0 };
}

let chart = null;
let painter = null;
let canvas = null;
let plain = null;

const view = (zoom) => ({
  zoom,
  left: 0,
  top: 0,
  width: Math.min(stage.clientWidth, contentSide(chart.width, zoom)),
  height: Math.min(stage.clientHeight, contentSide(chart.height, zoom)),
  ratio: 1,
  view: 'colours',
});

const runs = {
  viewBuild: () =>
    timed(() => {
      canvas = document.createElement('canvas');
      stage.appendChild(canvas);
      painter = new ChartPainter(canvas, chart);
      painter.setView(view(10));
    }),
  viewZoom: (zoom) => timed(() => painter.setView(view(zoom))),
  viewClear: () => {
    canvas.remove();
    painter = null;
  },
  plainBuild: () =>
    timed(() => {
      const colours = Array.from(chart.cells, (i) => chart.palette[i].Hex);
      plain = plainCanvas(stage, chart.width, chart.height, colours, 10);
    }),
  plainZoom: (zoom) => timed(() => plain.zoom(zoom)),
  plainClear: () => {
    plain.remove();
    plain = null;
  },
};

window.bench = {
  setChart(width, height) {
    chart = makeChart(width, height);
  },
  run: (name, arg) => runs[name](arg),
};
