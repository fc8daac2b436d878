// Times the chart grid against the same squares built straight with the DOM, in one engine.
// Both get the same classes, tooltips, colours and style sheet; both change zoom through the
// grid's --zoom variable. A run ends after layout and the next painted frame.
import React from 'react';
import { createRoot } from 'react-dom/client';
import { flushSync } from 'react-dom';
import ChartGrid from '../../frontend/src/components/ChartGrid.jsx';
import '../../frontend/src/styles.css';

const stage = document.getElementById('stage');

// A chart of width x height stitches from a 40-colour palette, in patches like a photo's.
function makeChart(width, height) {
  const palette = Array.from({ length: 40 }, (_, i) => {
    const v = (i * 2654435761) >>> 8;
    return `#${(v & 0xffffff).toString(16).padStart(6, '0')}`;
  });
  const pixels = [];
  for (let r = 0; r < height; r++) {
    const row = [];
    for (let c = 0; c < width; c++) row.push(palette[(Math.floor(r / 7) * 13 + Math.floor(c / 5) * 7) % 40]);
    pixels.push(row);
  }
  return { width, height, pixels, dmcList: [] };
}

const painted = () =>
  new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

// Milliseconds spent in script alone, and until the result was laid out and painted.
async function timed(work) {
  await painted();
  const t0 = performance.now();
  work();
  const script = performance.now() - t0;
  void stage.scrollHeight; // layout now
  await painted();
  return { script, total: performance.now() - t0 };
}

let root = null;
let grid = null;
let chart = null;

function squareClass(row, col) {
  let name = 'stitch-pixel';
  if (col % 10 === 0) name += ' major-grid-x';
  if (row % 10 === 0) name += ' major-grid-y';
  return name;
}

const runs = {
  reactBuild: () =>
    timed(() => {
      root = createRoot(stage);
      flushSync(() => root.render(<ChartGrid chart={chart} zoom={10} />));
    }),
  reactZoom: (zoom) => timed(() => flushSync(() => root.render(<ChartGrid chart={chart} zoom={zoom} />))),
  reactClear: () => {
    root.unmount();
    root = null;
  },
  domBuild: () =>
    timed(() => {
      grid = document.createElement('div');
      grid.className = 'stitch-grid';
      grid.style.setProperty('--zoom', '10px');
      grid.style.gridTemplateColumns = `repeat(${chart.width}, var(--zoom))`;
      grid.style.gridTemplateRows = `repeat(${chart.height}, var(--zoom))`;
      for (let r = 0; r < chart.height; r++) {
        const row = chart.pixels[r];
        for (let c = 0; c < chart.width; c++) {
          const sq = document.createElement('div');
          sq.className = squareClass(r + 1, c + 1);
          sq.title = `X: ${c + 1}, Y: ${r + 1} - Hex: ${row[c]}`;
          sq.style.backgroundColor = row[c];
          grid.appendChild(sq);
        }
      }
      stage.appendChild(grid);
    }),
  domZoom: (zoom) => timed(() => grid.style.setProperty('--zoom', `${zoom}px`)),
  domClear: () => {
    grid.remove();
    grid = null;
  },
};

window.bench = {
  setChart(width, height) {
    chart = makeChart(width, height);
  },
  squares: () => stage.querySelectorAll('.stitch-pixel').length,
  run: (name, arg) => runs[name](arg),
};
