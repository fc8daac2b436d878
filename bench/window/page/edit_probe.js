// Times the stitcher's edits on a 200 x 300 chart in the shipped page: a pencil drag across 100
// stitches, a fill of the 30,000 stitches of the chart's top half and its undo (each beside plain
// DOM, kept for the record, and a plain canvas updating the same squares in the same window),
// and the memory after 200 fills. Loaded
// after the page's own script (PAGE_BENCH_PROBE=edit); reports through window.tramelia.Probe.
//
// The pointer and the keys are events dispatched on the page's own elements, so the times start
// where the page's handlers start. "On screen" is the second animation frame after the change:
// the frame that draws it, then the next one, which the engine only starts once that drawing
// was handed over. Long tasks come from a PerformanceObserver where the engine has them, else
// from the longest wait of a zero timeout set again each time it fires.

import { addPlainGridStyle, busyWatch, frame, idle, longTaskObserved, now, pageChartSize, plainCanvas, setSlider, sleep, waitFor } from '/probe-kit.js';

const Probe = window.tramelia.Probe;
const log = (text) => Probe.Log(text);

// --- The chart document, as the page gets it (the bridge parses it with JSON.parse) --------
let shownDocument = null;
const parse = JSON.parse;
JSON.parse = function (text, ...rest) {
  const value = parse.call(this, text, ...rest);
  if (value && typeof value === 'object' && Array.isArray(value.Cells)) shownDocument = value;
  return value;
};
// The colour of square (row, col) in the chart as it came (a blend's mix; '' for bare fabric).
function documentColour(row, col) {
  const { Width, Palette, Cells } = shownDocument;
  const entry = Palette[Cells[row * Width + col]];
  return entry ? (entry.MixHex ?? entry.Hex).toLowerCase() : '';
}

// --- The page -------------------------------------------------------------------------------
const content = () => document.querySelector('.chart-preview [data-testid="chart-content"]');
const squares = () => {
  const size = pageChartSize();
  return size ? size.width * size.height : 0;
};
const status = () => document.querySelector('.edit-status')?.textContent ?? '';
const WIDTH = 200;
const HEIGHT = 300;

const key = (name, extra = {}) =>
  document.body.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true, ...extra }));

// The point of square (row, col), counted from 0, as the page reads a pointer: the chart's
// frame around squares of one pitch, in its content's box.
function pointAt(row, col) {
  const box = content().getBoundingClientRect();
  const pitch = (box.width - 18 + 1) / WIDTH;
  return { clientX: box.left + 9 + (col + 0.45) * pitch, clientY: box.top + 9 + (row + 0.45) * pitch };
}

// A synthetic pointer has no capture to take: the page's capture request is let go quietly.
const capture = Element.prototype.setPointerCapture;
Element.prototype.setPointerCapture = function (id) {
  try {
    capture.call(this, id);
  } catch {
    // not a real pointer
  }
};

function pointer(type, row, col, extra = {}) {
  content().dispatchEvent(
    new PointerEvent(type, {
      bubbles: true,
      cancelable: true,
      pointerId: 1,
      pointerType: 'mouse',
      isPrimary: true,
      button: type === 'pointermove' ? -1 : 0,
      buttons: type === 'pointerup' ? 0 : 1,
      ...pointAt(row, col),
      ...extra,
    }),
  );
}

// The pointer off the chart: the square under it is drawn brighter, which colours must not read.
const unhover = () => content().dispatchEvent(new PointerEvent('pointerout', { bubbles: true, pointerId: 1, pointerType: 'mouse', relatedTarget: null }));

const click = (row, col) => {
  pointer('pointerdown', row, col);
  pointer('pointerup', row, col);
};

async function chooseTool(letter) {
  key(letter);
  await frame();
  await frame();
}

// The colour the square (row, col) shows on the page's canvas, as '#rrggbb' (the square must be
// in the box's view).
function squareColour(row, col) {
  const canvas = content().querySelector('canvas');
  const at = pointAt(row, col);
  const r = canvas.getBoundingClientRect();
  const ratio = canvas.width / r.width;
  const px = canvas.getContext('2d').getImageData(Math.floor((at.clientX - r.left) * ratio), Math.floor((at.clientY - r.top) * ratio), 1, 1).data;
  return `#${[0, 1, 2].map((k) => px[k].toString(16).padStart(2, '0')).join('')}`;
}

// --- The steps -------------------------------------------------------------------------------

// 100 squares in sight at the top left: along row 2, down column 30, back along row 32, up
// column 1, every square next to the one before.
function dragPath() {
  const path = [];
  for (let c = 1; c <= 30; c++) path.push([2, c]);
  for (let r = 3; r <= 32; r++) path.push([r, 30]);
  for (let c = 29; c >= 1; c--) path.push([32, c]);
  for (let r = 31; path.length < 100; r--) path.push([r, 1]);
  return path;
}

// The pencil across 100 stitches, one pointer move every 16 ms as a pointer sends them.
async function pencilDrag() {
  await chooseTool('p');
  await idle();
  const path = dragPath();
  const watch = busyWatch();
  let longestMove = 0;
  pointer('pointerdown', ...path[0]);
  for (const [r, c] of path.slice(1)) {
    await sleep(16);
    const a = now();
    pointer('pointermove', r, c);
    longestMove = Math.max(longestMove, now() - a);
  }
  const stopped = now();
  const [lr, lc] = path.at(-1);
  const firstFrame = (await frame()) - stopped;
  const lastShown = (await frame()) - stopped;
  const busy = await watch.stop();
  const up = now();
  pointer('pointerup', lr, lc);
  await frame();
  const stepShown = (await frame()) - up;
  unhover();
  const painted = squareColour(lr, lc);
  const changed = path.filter(([r, c]) => squareColour(r, c) === painted).length;
  await idle();
  key('z', { ctrlKey: true }); // the drag undone: the fills below take the whole half
  await idle();
  return { firstFrame, lastShown, stepShown, longestMove, changed, ...busy };
}

// One edit by `act`: `shown`, the second frame after the canvas shows the change (square (3, 5)
// of the top half, read on the canvas right after `act` and then at each frame), as for the
// plain canvas; `first`, the first frame after it (the frame that draws it); `settled`, the
// second frame after the page has said what it did (the status line, the counts and Undo
// follow the canvas).
async function onScreen(act) {
  await idle();
  const said = status();
  const was = squareColour(3, 5);
  const t0 = now();
  act();
  const handled = now() - t0;
  const drawn = (async () => {
    while (squareColour(3, 5) === was) await frame();
    const first = (await frame()) - t0;
    return { first, shown: (await frame()) - t0 };
  })();
  if (status() === said) {
    // The page's update lands in a later task: caught at its commit.
    await new Promise((resolve) => {
      const watch = new MutationObserver(() => {
        if (status() === said) return;
        watch.disconnect();
        resolve();
      });
      watch.observe(document.body, { subtree: true, childList: true, characterData: true });
    });
  }
  const committed = now() - t0;
  void document.body.offsetHeight;
  const laidOut = now() - t0;
  await frame();
  const settled = (await frame()) - t0;
  return { ...(await drawn), settled, handled, committed, layout: laidOut - committed, said: status() };
}

// The same squares with plain DOM calls: a grid of the chart's rows and squares in a box of the
// chart box's classes and size (the page set aside), then the squares repainted as the page
// repaints them.
function plainStage(chart) {
  const rect = document.querySelector('.chart-preview').getBoundingClientRect();
  const root = document.getElementById('root');
  root.style.display = 'none';
  const stage = document.createElement('div');
  stage.className = 'preview-box chart-preview';
  stage.style.width = `${rect.width}px`;
  stage.style.height = `${rect.height}px`;
  stage.style.margin = '1rem';
  const g = document.createElement('div');
  g.className = 'stitch-grid editing';
  g.style.setProperty('--zoom', '10px');
  g.style.gridTemplateColumns = `repeat(${WIDTH}, var(--zoom))`;
  g.style.gridTemplateRows = `repeat(${HEIGHT}, var(--zoom))`;
  for (let r = 0; r < HEIGHT; r++) {
    const line = document.createElement('div');
    line.className = 'stitch-row';
    for (let c = 0; c < WIDTH; c++) {
      const sq = document.createElement('div');
      sq.className = `stitch-pixel${(c + 1) % 10 === 0 ? ' major-grid-x' : ''}${(r + 1) % 10 === 0 ? ' major-grid-y' : ''}`;
      sq.title = `X: ${c + 1}, Y: ${r + 1} - Hex: ${chart[r * WIDTH + c]}`;
      sq.style.backgroundColor = chart[r * WIDTH + c];
      line.appendChild(sq);
    }
    g.appendChild(line);
  }
  stage.appendChild(g);
  document.body.appendChild(stage);
  return {
    stage,
    async paint(indices, hex) {
      await idle();
      const t0 = now();
      for (const at of indices) {
        const row = Math.floor(at / WIDTH);
        const col = at - row * WIDTH;
        const sq = g.children[row].children[col];
        sq.title = `X: ${col + 1}, Y: ${row + 1} - Hex: ${hex}`;
        sq.style.backgroundColor = hex;
        sq.classList.toggle('no-stitch', false);
      }
      const handled = now() - t0;
      void document.body.offsetHeight;
      const layout = now() - t0 - handled;
      await frame();
      return { shown: (await frame()) - t0, handled, layout };
    },
    // The drag's squares recoloured one every 16 ms, as the pencil's moves come.
    async drag(path, hex) {
      await idle();
      const watch = busyWatch();
      let stopped = 0;
      for (const [row, col] of path) {
        await sleep(16);
        const sq = g.children[row].children[col];
        sq.title = `X: ${col + 1}, Y: ${row + 1} - Hex: ${hex}`;
        sq.style.backgroundColor = hex;
        stopped = now();
      }
      await frame();
      const lastShown = (await frame()) - stopped;
      return { lastShown, ...(await watch.stop()) };
    },
    async restore() {
      stage.remove();
      root.style.display = '';
      await idle();
    },
  };
}

const median = (xs) => {
  const s = xs.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (!s.length) return NaN;
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const ms = (x) => (Number.isFinite(x) ? `${x.toFixed(0)}` : '-');
const spread = (xs) => `median ${ms(median(xs))}, worst ${ms(Math.max(...xs))}`;
const verdict = (ok) => (ok ? 'meets' : 'MISSES');

async function main() {
  const fx = await Probe.Fixtures();
  const rounds = Math.max(1, fx.rounds);
  // PAGE_BENCH_STEPS=pencil,fill,memory (any of them) runs some of the steps only.
  const named = fx.steps.split(',').filter((x) => ['pencil', 'fill', 'memory'].includes(x));
  const steps = new Set(named.length ? named : ['pencil', 'fill', 'memory']);
  await waitFor('the page', () => document.querySelector('button.btn-primary') && document.querySelectorAll('input[type=range]').length === 3);
  await document.fonts.ready;
  if (fx.css) {
    const extra = document.createElement('style');
    extra.textContent = fx.css;
    document.head.appendChild(extra);
    log(`extra style: ${fx.css}`);
  }
  addPlainGridStyle();
  log(`engine: long tasks ${longTaskObserved ? 'observed (PerformanceObserver)' : 'not observed: measured as timer gaps'}`);

  setSlider(0, WIDTH);
  await Probe.QueueOpen(fx.halfPlain);
  document.querySelector('button.btn-primary').click();
  await waitFor('the 200 x 300 chart', () => squares() === WIDTH * HEIGHT);
  await idle();
  // The engine frees garbage (of the conversion, of the fills) when it collects, at a time of
  // its own: the memory held is the lowest of 30 s, before and after the fills alike.
  const lowest = async (seconds) => {
    let low = await Probe.WebMemory();
    for (let i = 0; steps.has('memory') && i < seconds; i++) {
      await sleep(1000);
      low = Math.min(low, await Probe.WebMemory());
    }
    return low;
  };
  const own = await lowest(30);
  log(`chart shown: the page's process holds ${(own / 1024).toFixed(0)} MB (the lowest of 30 s)`);

  // The chosen thread: one of the lower half, picked there, so every edit of the top changes it.
  const top = documentColour(0, 0);
  const picked = documentColour(HEIGHT - 20, 5);
  // 200 steps, each a fill of the top half, by turns in the picked thread and in another one of
  // the lower half.
  let other = null;
  for (let c = 0; c < WIDTH && !other; c++) if (documentColour(HEIGHT - 20, c) !== picked) other = [HEIGHT - 20, c];
  const started = now();
  for (let i = 0; steps.has('memory') && i < 200; i++) {
    await chooseTool('i');
    click(...(i % 2 === 0 ? [HEIGHT - 20, 5] : other));
    await chooseTool('f');
    const said = status();
    click(3, 100);
    while (status() === said) await frame();
    if ((i + 1) % 25 === 0) log(`${i + 1} fills, ${((now() - started) / 1000).toFixed(0)} s`);
  }
  const took = now() - started;
  await idle();
  const after = await Probe.WebMemory();
  const settled = await lowest(30);
  log(`200 fills in ${(took / 1000).toFixed(1)} s: ${(after / 1024).toFixed(0)} MB, the lowest of the next 30 s ${(settled / 1024).toFixed(0)} MB`);

  // The top half is in the other thread now: the picked one is chosen for what follows.
  await chooseTool('i');
  click(HEIGHT - 20, 5);
  await idle();
  unhover();
  await idle();
  const region = squareColour(0, 0);
  log(`top half ${top} at first, ${region} after the fills; painting with ${picked}`);

  const drags = [];
  for (let i = 0; steps.has('pencil') && i < rounds; i++) {
    drags.push(await pencilDrag());
    log(`drag round ${i + 1}: ${JSON.stringify(drags.at(-1), (k, v) => (typeof v === 'number' ? Math.round(v) : v))}`);
  }

  // Fill of the top half and its undo, against plain DOM repainting the same squares.
  await chooseTool('f');
  const fills = [];
  const undos = [];
  let area = [];
  for (let i = 0; steps.has('fill') && i < rounds; i++) {
    fills.push(await onScreen(() => click(3, 100)));
    // The top half is one thread: the fill takes all of it (the page says how many it took).
    if (i === 0) area = Array.from({ length: (WIDTH * HEIGHT) / 2 }, (_, at) => at);
    undos.push(await onScreen(() => key('z', { ctrlKey: true })));
    const parts = (x) => `${ms(x.shown)} ms (first frame ${ms(x.first)}, handler ${ms(x.handled)}, commit ${ms(x.committed)}, style and layout ${ms(x.layout)}, settled ${ms(x.settled)})`;
    log(`fill round ${i + 1}: fill ${parts(fills.at(-1))}, undo ${parts(undos.at(-1))}; "${fills.at(-1).said}" / "${undos.at(-1).said}"`);
  }
  const cells = [];
  for (let r = 0; r < HEIGHT; r++) for (let c = 0; c < WIDTH; c++) cells.push(r < HEIGHT / 2 ? region : documentColour(r, c));
  const plainFills = [];
  const plainUndos = [];
  const plain = plainStage(cells);
  const plainDrags = [];
  for (let i = 0; steps.has('pencil') && i < rounds; i++) plainDrags.push(await plain.drag(dragPath(), i % 2 ? region : picked));
  for (let i = 0; steps.has('fill') && i < rounds; i++) {
    plainFills.push(await plain.paint(area, picked));
    plainUndos.push(await plain.paint(area, region));
  }
  // A plain canvas in the same box: the same squares, the same changes, the visible part drawn
  // again at each.
  plain.stage.replaceChildren();
  const canvas = plainCanvas(plain.stage, WIDTH, HEIGHT, cells, 10);
  const toScreen = async (act) => {
    await idle();
    const t0 = now();
    act();
    const first = (await frame()) - t0;
    return { first, shown: (await frame()) - t0 };
  };
  const canvasFills = [];
  const canvasUndos = [];
  const canvasDrags = [];
  for (let i = 0; steps.has('pencil') && i < rounds; i++) {
    await idle();
    const watch = busyWatch();
    let stopped = 0;
    for (const [row, col] of dragPath()) {
      await sleep(16);
      canvas.paint([row * WIDTH + col], i % 2 ? region : picked);
      stopped = now();
    }
    const firstFrame = (await frame()) - stopped;
    const lastShown = (await frame()) - stopped;
    canvasDrags.push({ firstFrame, lastShown, ...(await watch.stop()) });
  }
  for (let i = 0; steps.has('fill') && i < rounds; i++) {
    canvasFills.push(await toScreen(() => canvas.paint(area, picked)));
    canvasUndos.push(await toScreen(() => canvas.paint(area, region)));
  }
  canvas.remove();
  await plain.restore();
  log(`plain canvas, ${area.length} squares: fills ${canvasFills.map((x) => ms(x.shown)).join(', ')} ms; undos ${canvasUndos.map((x) => ms(x.shown)).join(', ')} ms`);
  log(`plain DOM, ${area.length} squares: fills ${plainFills.map((x) => `${ms(x.shown)} (${ms(x.handled)}, ${ms(x.layout)})`).join(', ')} ms; undos ${plainUndos.map((x) => `${ms(x.shown)} (${ms(x.handled)}, ${ms(x.layout)})`).join(', ')} ms (DOM calls, style and layout in brackets)`);

  const fillShown = fills.map((x) => x.shown);
  const undoShown = undos.map((x) => x.shown);
  const ratio = (page, plainList) => median(page) / median(plainList.map((x) => x.shown));
  const lines = [];
  lines.push(`edit bench: a 200 x 300 chart in the shipped page; ${rounds} rounds; ms unless said; on screen = second frame after the change`);
  if (drags.length) {
    const dragWorstTask = Math.max(...drags.map((d) => d.longestTask));
    const dragFirst = drags.map((d) => d.firstFrame);
    lines.push(`pencil drag across 100 stitches (${drags[0].changed} painted): longest main-thread task ${spread(drags.map((d) => d.longestTask))}; tasks over 50 ms ${drags.map((d) => d.tasksOver50).join(', ')} | target: none over 16 -> ${verdict(dragWorstTask <= 16)}`);
    lines.push(`  last stitch on screen after the pointer stops: the next frame ${spread(dragFirst)}, the one after ${spread(drags.map((d) => d.lastShown))} | target: within one frame (<= 17) -> ${verdict(median(dragFirst) <= 17)}`);
    lines.push(`  plain canvas recolouring the same squares as often: longest task ${spread(canvasDrags.map((d) => d.longestTask))}, the next frame ${spread(canvasDrags.map((d) => d.firstFrame))}, longest frame gap ${spread(canvasDrags.map((d) => d.longestFrame))}`);
    lines.push(`  plain DOM (for the record): longest task ${spread(plainDrags.map((d) => d.longestTask))}, last square on screen ${spread(plainDrags.map((d) => d.lastShown))}, longest frame gap ${spread(plainDrags.map((d) => d.longestFrame))}`);
    lines.push(`  longest move handler ${spread(drags.map((d) => d.longestMove))}; longest frame gap ${spread(drags.map((d) => d.longestFrame))}; the step on screen after the pointer is lifted ${spread(drags.map((d) => d.stepShown))}`);
  }
  if (fills.length) {
    const fillRatio = ratio(fillShown, canvasFills);
    const undoRatio = ratio(undoShown, canvasUndos);
    lines.push(`fill of ${area.length} stitches ("${fills[0].said}"): on screen ${spread(fillShown)} (handler ${spread(fills.map((x) => x.handled))}); plain canvas ${spread(canvasFills.map((x) => x.shown))}; ratio ${fillRatio.toFixed(2)}x | target: <= 1.30x -> ${verdict(fillRatio <= 1.3)}`);
    lines.push(`  the frame that draws it ${spread(fills.map((x) => x.first))}, plain canvas ${spread(canvasFills.map((x) => x.first))}; the status line, counts and Undo settled (second frame after) ${spread(fills.map((x) => x.settled))}`);
    lines.push(`its undo (Ctrl+Z): on screen ${spread(undoShown)} (handler ${spread(undos.map((x) => x.handled))}); plain canvas ${spread(canvasUndos.map((x) => x.shown))}; ratio ${undoRatio.toFixed(2)}x | target: <= 1.30x -> ${verdict(undoRatio <= 1.3)}`);
    lines.push(`  the frame that draws it ${spread(undos.map((x) => x.first))}, plain canvas ${spread(canvasUndos.map((x) => x.first))}; settled ${spread(undos.map((x) => x.settled))}`);
    lines.push(`  plain DOM (for the record): fill ${spread(plainFills.map((x) => x.shown))}, undo ${spread(plainUndos.map((x) => x.shown))}; the page ${ratio(fillShown, plainFills).toFixed(2)}x and ${ratio(undoShown, plainUndos).toFixed(2)}x of it`);
  }
  if (steps.has('memory')) {
    const mb = (kb) => kb / 1024;
    const grown = mb(settled - own);
    lines.push(`200 fills of the top half (${(took / 1000).toFixed(1)} s): the page's process ${mb(own).toFixed(0)} MB with the chart, ${mb(after).toFixed(0)} MB at once after the fills, ${mb(settled).toFixed(0)} MB at the lowest of the next 30 s: ${grown.toFixed(1)} MB above the chart's own | target: <= 50 MB -> ${verdict(grown <= 50)}`);
  }
  return { lines };
}

main()
  .then((result) => Probe.Report(JSON.stringify(result)))
  .catch((e) => Probe.Report(JSON.stringify({ error: String(e && e.stack ? e.stack : e) })));
