// Drives the shipped page through a stitcher's steps and times each one, then builds the same
// squares with plain DOM calls in the same window for comparison. Loaded after the page's own
// script; reports through window.tramelia.Probe.
//
// Timeline of one step: the action (a slider set, the open button pressed); for a conversion the
// bridge call and its reply (seen through JSON.stringify / JSON.parse, which the bridge uses);
// the commit (the first mutation observer callback after which the chart box holds the expected
// squares, i.e. the end of the task that built them); style and layout (forced right there with
// offsetHeight); paint (two animation frames later: the frame that draws the change, then the
// next one, which the engine only starts once that drawing was handed over).

import { addPlainGridStyle, busyWatch, frame, idle, now, pageChartSize, plainCanvas, setSlider, sleep, waitFor } from '/probe-kit.js';

const Probe = window.tramelia.Probe;

// --- The bridge, watched through JSON ---------------------------------------------------------
const bridge = { calls: [], chart: null, chartAt: 0, pathAt: 0 };
const stringify = JSON.stringify;
const parse = JSON.parse;
JSON.stringify = function (value, ...rest) {
  if (value && typeof value === 'object' && value.object === 'App' && 'token' in value)
    bridge.calls.push({ method: value.method, at: now() });
  return stringify.call(this, value, ...rest);
};
JSON.parse = function (text, ...rest) {
  const value = parse.call(this, text, ...rest);
  // A chart file's document comes as { Path, Document }.
  const doc = value && typeof value === 'object' && Array.isArray(value.Document?.Cells) ? value.Document : value;
  if (doc && typeof doc === 'object' && (Array.isArray(doc.pixels) || Array.isArray(doc.Cells))) {
    bridge.chart = Array.isArray(doc.pixels) ? doc : rowsOf(doc);
    bridge.chartAt = now();
  } else if (typeof value === 'string' && !value.startsWith('data:')) {
    bridge.pathAt = now(); // the open dialog's answer: the dialog has closed
  }
  return value;
};
// A chart document (the page converts through ProcessChart) as rows of colours, the form the
// plain DOM grid is built from: a blend shows its mix, bare fabric no colour. The rows are made
// when first read, outside the page's own time.
function rowsOf(document) {
  const { Width: width, Height: height, Palette, Cells } = document;
  let pixels = null;
  return {
    width,
    height,
    get pixels() {
      if (pixels) return pixels;
      const hex = Palette.map((entry) => entry.MixHex ?? entry.Hex);
      pixels = [];
      for (let r = 0; r < height; r++) {
        const row = [];
        for (let c = 0; c < width; c++) row.push(Cells[r * width + c] < 0 ? '' : hex[Cells[r * width + c]]);
        pixels.push(row);
      }
      return pixels;
    },
  };
}

// A conversion goes out as ProcessImage, ProcessImageWith or ProcessChart.
const callAfter = (method, t) => {
  const c = bridge.calls.find((x) => x.method.startsWith(method) && x.at >= t);
  return c ? c.at : NaN;
};

// --- The page -------------------------------------------------------------------------------
const chartBox = () => document.querySelector('.chart-preview');
// The page's commits are watched on the whole page: a chart of the same size and threads as the
// one before changes nothing in the chart's box but its canvas's pixels.
const pageRoot = () => document.getElementById('root');
const photoBox = () => document.querySelector('.preview-box');
const grid = () => chartBox() && chartBox().querySelector('.stitch-grid');
const squares = (root = grid()) => (root ? root.getElementsByClassName('stitch-pixel').length : 0);
// The squares of the chart the page shows (its canvas names its size).
const pageSquares = () => {
  const size = pageChartSize();
  return size ? size.width * size.height : 0;
};
// Resolves at the commit that makes `done()` true inside `box`, with the three timestamps.
function nextCommit(box, done) {
  return new Promise((resolve) => {
    const observer = new MutationObserver(() => {
      if (!done()) return;
      observer.disconnect();
      const commit = now();
      void document.body.offsetHeight;
      const layout = now();
      frame()
        .then(frame)
        .then(() => resolve({ commit, layout, paint: now() }));
    });
    observer.observe(box, { childList: true, subtree: true, attributes: true });
  });
}

async function measure(box, act, done) {
  await idle();
  const seen = nextCommit(box, done);
  const t0 = now();
  act();
  return { t0, ...(await seen) };
}

// A conversion step: the action, the pause, the engine and bridge, then the page's part.
function conversionTimes(m) {
  const call = callAfter('Process', m.t0);
  return {
    afterPause: m.paint - call,
    engine: bridge.chartAt - call,
    script: m.commit - bridge.chartAt,
    layout: m.layout - m.commit,
    paint: m.paint - m.layout,
  };
}

const plainTimes = (m) => ({
  afterPause: m.paint - m.t0,
  engine: 0,
  script: m.commit - m.t0,
  layout: m.layout - m.commit,
  paint: m.paint - m.layout,
});

function waitWidth(width) {
  return () => bridge.chart && bridge.chart.width === width && pageSquares() === width * bridge.chart.height;
}

async function setWidthAndSettle(width) {
  if (Number(document.querySelectorAll('input[type=range]')[0].value) === width) return;
  const t = now();
  setSlider(0, width);
  if (!bridge.chart) return sleep(1000); // no photo yet: nothing to convert
  await waitFor(`a chart ${width} wide`, () => bridge.chartAt > t && pageSquares() === width * bridge.chart.height);
  await idle();
}

// Opens `path` through the open button; the scripted dialog answers at once. `width`: the
// chart's width expected, or null for the width the photo's own settings give (after a chart
// file, whose width the greyed slider shows, the photo's chart comes at the photo's width).
async function openPhoto(path, width) {
  await Probe.QueueOpen(path);
  await idle();
  const oldSrc = (photoBox().querySelector('img') || {}).src;
  const photo = new Promise((resolve) => {
    const check = () => {
      const img = photoBox().querySelector('img');
      if (!img || img.src === oldSrc) return;
      observer.disconnect();
      img
        .decode()
        .catch(() => {})
        .then(frame)
        .then(frame)
        .then(() => resolve(now()));
    };
    const observer = new MutationObserver(check);
    observer.observe(photoBox(), { childList: true, subtree: true, attributes: true });
  });
  const started = now();
  const chart = nextCommit(pageRoot(), () => bridge.chartAt > started && pageSquares() === (width ?? bridge.chart.width) * bridge.chart.height);
  document.querySelector('button.btn-primary').click();
  const m = await chart;
  const photoPaint = await photo;
  const closed = bridge.pathAt > started ? bridge.pathAt : started;
  const call = callAfter('Process', started);
  return {
    photo: photoPaint - closed,
    chart: m.paint - closed,
    engine: bridge.chartAt - call,
    script: m.commit - bridge.chartAt,
    layout: m.layout - m.commit,
    paint: m.paint - m.layout,
  };
}

// A slider drag over a big chart: one step every 16 ms, as a pointer sends them whatever the
// page is doing, down by `span` and back. Reports the longest main-thread task, the longest gap
// between frames (what the stitcher sees as a stall), how many frames were drawn and the longest
// step handler. The steps come far faster than the settle pause, so no conversion lands during
// the drag.
async function drag(index, from, span) {
  await idle();
  const values = [];
  for (let k = 1; k <= span; k++) values.push(from - k);
  for (let k = span - 1; k >= 0; k--) values.push(from - k);
  let longestStep = 0;
  const watch = busyWatch();
  const start = now();
  let lastStep = 0;
  for (const v of values) {
    const a = now();
    lastStep = a;
    setSlider(index, v);
    await Promise.resolve();
    longestStep = Math.max(longestStep, now() - a);
    await sleep(16);
  }
  const busy = await watch.stop();
  const took = now() - start;
  // The pause ends in one conversion at the width the drag ended on: let it land first.
  await waitFor('the chart after the drag', () => bridge.chartAt > lastStep + 500);
  await idle();
  return { longestTask: busy.longestTask, longestFrame: busy.longestFrame, frames: busy.frames, took, longestStep };
}

// --- Plain DOM: the same squares, classes, tooltips and colours, built straight -------------
function squareClass(row, col) {
  let name = 'stitch-pixel';
  if (col % 10 === 0) name += ' major-grid-x';
  if (row % 10 === 0) name += ' major-grid-y';
  return name;
}

function plainGrid(chart, zoom) {
  const g = document.createElement('div');
  g.className = 'stitch-grid';
  g.style.setProperty('--zoom', `${zoom}px`);
  g.style.gridTemplateColumns = `repeat(${chart.width}, var(--zoom))`;
  g.style.gridTemplateRows = `repeat(${chart.height}, var(--zoom))`;
  for (let r = 0; r < chart.height; r++) {
    const row = chart.pixels[r];
    for (let c = 0; c < chart.width; c++) {
      const sq = document.createElement('div');
      sq.className = squareClass(r + 1, c + 1);
      sq.title = `X: ${c + 1}, Y: ${r + 1} - Hex: ${row[c]}`;
      sq.style.backgroundColor = row[c];
      g.appendChild(sq);
    }
  }
  return g;
}

// The page is set aside (display none) and a box of the chart box's classes and size takes its
// place: the same scrolling box and style sheet, none of the page around it.
function plainStage() {
  const rect = chartBox().getBoundingClientRect();
  const root = document.getElementById('root');
  root.style.display = 'none';
  const stage = document.createElement('div');
  stage.className = 'preview-box chart-preview';
  stage.style.width = `${rect.width}px`;
  stage.style.margin = '1rem';
  document.body.appendChild(stage);
  return {
    stage,
    async restore() {
      stage.remove();
      root.style.display = '';
      await idle();
    },
  };
}

const plainBuild = (stage, chart, zoom) =>
  measure(stage, () => stage.replaceChildren(plainGrid(chart, zoom)), () => squares(stage) === chart.width * chart.height);
const plainZoom = (stage, zoom) =>
  measure(stage, () => stage.firstChild.style.setProperty('--zoom', `${zoom}px`), () => true);

// --- The run --------------------------------------------------------------------------------
const median = (xs) => {
  const s = xs.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (!s.length) return NaN;
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const log = (text) => Probe.Log(text);
const digits = (k, v) => (typeof v === 'number' ? Math.round(v) : v);
let fx = {};

// With SHOTS set, a screenshot of the whole screen; `target`: an element to put the pointer on.
async function shoot(name, target) {
  if (!fx.shots) return;
  await idle();
  let x = -1;
  let y = -1;
  if (target) {
    const r = target.getBoundingClientRect();
    x = Math.round(window.screenX + r.left + r.width / 2);
    y = Math.round(window.screenY + (window.outerHeight - window.innerHeight) + r.top + r.height / 2);
  }
  await Probe.Shoot(name, x, y);
}

async function bigChartRounds(path, rounds, samples, key) {
  await setWidthAndSettle(10);
  await openPhoto(path, 10);
  for (let i = 0; i < rounds; i++) {
    const s = samples[key];
    const build = await measure(pageRoot(), () => setSlider(0, 200), waitWidth(200));
    s.build.push(conversionTimes(build));
    log(`${key} round ${i + 1}: width 10->200 ${stringify(s.build.at(-1), digits)}`);
    const big = bridge.chart;
    if (i === 0) {
      await shoot(`${key}-200`);
      await shoot(`${key}-200-hover`, chartBox().querySelector('canvas') ?? grid()?.getElementsByClassName('stitch-pixel')[200 * 12 + 12]);
      await shoot(`${key}-200-rest`);
    }
    s.zoom.push(conversionOrZoom(await measure(pageRoot(), () => setSlider(2, 14), () => true)));
    s.zoom.push(conversionOrZoom(await measure(pageRoot(), () => setSlider(2, 10), () => true)));
    log(`${key} round ${i + 1}: zoom ${stringify(s.zoom.slice(-2), digits)}`);
    const down = await measure(pageRoot(), () => setSlider(0, 10), waitWidth(10));
    s.down.push(conversionTimes(down));
    log(`${key} round ${i + 1}: width 200->10 ${stringify(s.down.at(-1), digits)}`);
    const small = bridge.chart;

    const plain = plainStage();
    s.plainBuild.push(plainTimes(await plainBuild(plain.stage, big, 10)));
    s.plainZoom.push(plainTimes(await plainZoom(plain.stage, 14)));
    s.plainZoom.push(plainTimes(await plainZoom(plain.stage, 10)));
    s.plainDown.push(plainTimes(await plainBuild(plain.stage, small, 10)));
    plain.stage.replaceChildren();
    const canvasBuild = await timedToScreen(() => {
      s.canvas = plainCanvas(plain.stage, big.width, big.height, big.pixels.flat(), 10);
    });
    s.canvasBuild.push(canvasBuild);
    s.canvasZoom.push(await timedToScreen(() => s.canvas.zoom(14)));
    s.canvasZoom.push(await timedToScreen(() => s.canvas.zoom(10)));
    s.canvas.remove();
    await plain.restore();
    log(`${key} round ${i + 1}: plain build, zoom, zoom, down ${stringify([s.plainBuild.at(-1), ...s.plainZoom.slice(-2), s.plainDown.at(-1)], digits)}; plain canvas build ${canvasBuild.toFixed(0)}, zoom ${s.canvasZoom.slice(-2).map((x) => x.toFixed(0)).join(', ')}`);
  }
}

// From `act` to the second frame after it; `scripts`, when given, gets the time of `act` itself.
async function timedToScreen(act, scripts) {
  await idle();
  const t0 = now();
  act();
  scripts?.push(now() - t0);
  await frame();
  return (await frame()) - t0;
}

function conversionOrZoom(m) {
  return { afterPause: m.paint - m.t0, engine: 0, script: m.commit - m.t0, layout: m.layout - m.commit, paint: m.paint - m.layout };
}

function summary(list) {
  const out = {};
  for (const k of ['afterPause', 'engine', 'script', 'layout', 'paint', 'photo', 'chart'])
    out[k] = median(list.map((x) => x[k]));
  out.n = list.length;
  return out;
}

function table(samples, rounds) {
  const f = (x) => (Number.isFinite(x) ? x.toFixed(0).padStart(6) : '     -');
  const r = (a, b) => (Number.isFinite(a) && b > 0 ? `${(a / b).toFixed(2)}x`.padStart(7) : '      -');
  const lines = [];
  lines.push(`medians of ${rounds} rounds (zoom: ${2 * rounds} changes); ms; page = the shipped page, plain = the same squares built with DOM calls`);
  lines.push('step                                      |  page: total engine script layout  paint | plain: total script layout  paint |  ratio | target');
  lines.push('------------------------------------------+------------------------------------------+------------------------------------+--------+-------------------');
  const row = (name, page, plain, target) => {
    const p = summary(page);
    const q = plain ? summary(plain) : null;
    lines.push(
      `${name.padEnd(42)}|       ${f(p.afterPause)} ${f(p.engine)} ${f(p.script)} ${f(p.layout)} ${f(p.paint)} |` +
        (q ? `        ${f(q.afterPause)} ${f(q.script)} ${f(q.layout)} ${f(q.paint)} | ${r(p.afterPause, q.afterPause)}` : `${' '.repeat(36)}|       -`) +
        ` | ${target}`,
    );
  };
  const open = summary(samples.open);
  lines.push(
    `${'open photo, 80x80: on screen'.padEnd(42)}|  photo ${f(open.photo)}, chart ${f(open.chart)} (engine ${f(open.engine).trim()}, script ${f(open.script).trim()}, layout ${f(open.layout).trim()}, paint ${f(open.paint).trim()}) from the dialog closing | target: both <= 1000`,
  );
  row('open photo: chart part', samples.open.map((x) => ({ ...x, afterPause: x.chart })), samples.openPlain, '(no target)');
  for (const [key, name] of [['square', '200x200'], ['tall', '200x300']]) {
    const s = samples[key];
    row(`width 10->200, ${name} (after pause)`, s.build, s.plainBuild, '<= 1.30x');
    row(`zoom 10<->14 on ${name}`, s.zoom, s.plainZoom, '<= 1.30x');
    row(`width 200->10 from ${name} (after pause)`, s.down, s.plainDown, '<= 300 ms');
  }
  for (const [key, name] of [['square', '200x200'], ['tall', '200x300']]) {
    const s = samples[key];
    if (!s.canvasBuild.length) continue;
    const pageBuild = median(s.build.map((x) => x.script + x.layout + x.paint));
    const pageZoom = median(s.zoom.map((x) => x.afterPause));
    lines.push(
      `${`plain canvas, ${name}`.padEnd(42)}| drawn ${f(median(s.canvasBuild)).trim()} ms (the page's part of width 10->200: ${f(pageBuild).trim()} ms, ${r(pageBuild, median(s.canvasBuild)).trim()}); zoom ${f(median(s.canvasZoom)).trim()} ms (the page ${f(pageZoom).trim()} ms, ${r(pageZoom, median(s.canvasZoom)).trim()})`,
    );
  }
  if (samples.large) lines.push(...samples.large);
  const spread = (key) => {
    const xs = samples.drag.map((d) => d[key]);
    return `median ${f(median(xs)).trim()}, worst ${f(Math.max(...xs)).trim()}`;
  };
  lines.push(
    `${'drag width 200->190->200 (20 steps)'.padEnd(42)}| longest main-thread task ${spread('longestTask')} ms; longest frame gap ${spread('longestFrame')} ms; frames ${spread('frames')}; longest step handler ${spread('longestStep')} ms | target: no task > 100 ms`,
  );
  lines.push('total = page: from the ProcessImage call (the end of the 500 ms pause) or the zoom input to the second frame after the commit; plain: from the first DOM call.');
  lines.push('engine = ProcessImage call to its parsed reply; script = reply to commit; layout = forced style and layout; paint = two frames.');
  return lines;
}

async function main() {
  fx = await Probe.Fixtures();
  const rounds = Math.max(1, fx.rounds);
  await waitFor('the page', () => document.querySelector('button.btn-primary') && document.querySelectorAll('input[type=range]').length === 3);
  await document.fonts.ready;
  log(`engine: content-visibility ${CSS.supports('content-visibility', 'auto') ? 'supported' : 'not supported'}`);
  if (fx.css) {
    const extra = document.createElement('style');
    extra.textContent = fx.css;
    document.head.appendChild(extra);
    log(`extra style: ${fx.css}`);
  }
  const samples = { open: [], openPlain: [], drag: [] };
  for (const key of ['square', 'tall'])
    samples[key] = { build: [], zoom: [], down: [], plainBuild: [], plainZoom: [], plainDown: [], canvasBuild: [], canvasZoom: [] };

  const steps = new Set(fx.steps.split(','));
  addPlainGridStyle();
  // The web process of the empty page, before any chart: the lowest of 5 s.
  let empty = await Probe.WebMemory();
  for (let i = 0; steps.has('large') && i < 5; i++) {
    await sleep(1000);
    empty = Math.min(empty, await Probe.WebMemory());
  }
  for (let i = 0; steps.has('open') && i < rounds + 1; i++) {
    const sample = await openPhoto(i % 2 ? fx.squareB : fx.squareA, 80);
    if (i === 0) {
      await shoot('open-80');
      continue; // the first open also loads the engine's code and the page's paths
    }
    samples.open.push(sample);
    const plain = plainStage();
    samples.openPlain.push(plainTimes(await plainBuild(plain.stage, bridge.chart, 10)));
    await plain.restore();
    log(`open round ${i}: photo ${sample.photo.toFixed(0)} ms, chart ${sample.chart.toFixed(0)} ms`);
  }
  if (steps.has('square')) await bigChartRounds(fx.squareA, rounds, samples, 'square');
  if (steps.has('tall')) await bigChartRounds(fx.tall, rounds, samples, 'tall');
  // Last, the drags over a 200-wide chart: a busy machine can stretch a step past the settle
  // pause, and the conversion that then lands must not disturb the other steps.
  if (steps.has('drag')) {
    await setWidthAndSettle(10);
    await openPhoto(fx.squareA, 10);
    await setWidthAndSettle(200);
  }
  for (let i = 0; steps.has('drag') && i < rounds; i++) {
    samples.drag.push(await drag(0, 200, 10));
    log(`drag round ${i + 1}: ${stringify(samples.drag.at(-1), digits)}`);
  }
  if (steps.has('large')) samples.large = await largeChart(fx, rounds, empty);
  if (steps.has('outlined')) samples.outlined = await outlinedChart(fx, rounds);
  return { lines: [...table(samples, rounds), ...(samples.outlined ?? [])], samples };
}

// A chart file of 1000 x 1000 stitches: from the open dialog's answer to the chart on screen; the
// web process beside the empty page's; zoom steps; scrolling one step a frame; then a plain canvas
// drawing the same squares, zoomed and scrolled the same way.
async function largeChart(fx, rounds, empty) {
  const lines = [];
  const opens = [];
  let memory = 0;
  const openButton = () => [...document.querySelectorAll('.file-actions button.btn-primary')][1];
  for (let i = 0; i < rounds; i++) {
    if (i > 0) {
      // Another chart between two opens, so that each open replaces a chart.
      await openPhoto(fx.squareA, null);
    }
    await Probe.QueueOpen(fx.large);
    await idle();
    const t0 = now();
    openButton().click();
    await waitFor('the 1000 x 1000 chart', () => pageChartSize()?.width === 1000 && pageChartSize()?.height === 1000, 120000);
    await frame();
    opens.push((await frame()) - t0);
    log(`large round ${i + 1}: on screen ${opens.at(-1).toFixed(0)} ms after the dialog's answer`);
  }
  const chart = bridge.chart;
  memory = await Probe.WebMemory();
  for (let i = 0; i < 10; i++) {
    await sleep(1000);
    memory = Math.min(memory, await Probe.WebMemory());
  }
  const zooms = [];
  const zoomScripts = [];
  for (let i = 0; i < rounds; i++) {
    zooms.push(await timedToScreen(() => setSlider(2, 11), zoomScripts));
    zooms.push(await timedToScreen(() => setSlider(2, 10), zoomScripts));
  }
  // Each scroll's own script: from a listener that hears the event first (the capturing
  // document's) to one that hears it after the box's own listeners (added last, on the box).
  const scroll = async (box) => {
    await idle();
    let heard = 0;
    const handlers = [];
    const first = (e) => {
      if (e.target === box) heard = now();
    };
    const last = () => handlers.push(now() - heard);
    document.addEventListener('scroll', first, true);
    box.addEventListener('scroll', last);
    const watch = busyWatch();
    for (let i = 0; i < 60; i++) {
      box.scrollTop += 30;
      box.scrollLeft += 20;
      await frame();
    }
    const busy = await watch.stop();
    document.removeEventListener('scroll', first, true);
    box.removeEventListener('scroll', last);
    return { ...busy, handler: median(handlers), handlerWorst: Math.max(...handlers) };
  };
  // The engine's own pace: 60 frames of the same page with nothing changing, the floor under
  // any frame a scroll can give.
  const still = async () => {
    await idle();
    const watch = busyWatch();
    for (let i = 0; i < 60; i++) await frame();
    return watch.stop();
  };
  const stills = [];
  for (let i = 0; i < rounds; i++) stills.push(await still());
  const box = chartBox();
  box.scrollTo(0, 0);
  const scrolls = [];
  for (let i = 0; i < rounds; i++) {
    scrolls.push(await scroll(box));
    box.scrollTo(0, 0);
  }
  const plain = plainStage();
  plain.stage.style.height = `${box.getBoundingClientRect().height}px`;
  const canvas = plainCanvas(plain.stage, chart.width, chart.height, chart.pixels.flat(), 10);
  const plainZooms = [];
  const plainZoomScripts = [];
  for (let i = 0; i < rounds; i++) {
    plainZooms.push(await timedToScreen(() => canvas.zoom(11), plainZoomScripts));
    plainZooms.push(await timedToScreen(() => canvas.zoom(10), plainZoomScripts));
  }
  const plainStills = [];
  for (let i = 0; i < rounds; i++) plainStills.push(await still());
  const plainScrolls = [];
  for (let i = 0; i < rounds; i++) {
    plainScrolls.push(await scroll(plain.stage));
    plain.stage.scrollTo(0, 0);
  }
  canvas.remove();
  await plain.restore();
  const f = (x) => x.toFixed(0);
  const spread = (xs) => `median ${f(median(xs))}, worst ${f(Math.max(...xs))}`;
  const spread1 = (xs) => `median ${median(xs).toFixed(1)}, worst ${Math.max(...xs).toFixed(1)}`;
  const verdict = (ok) => (ok ? 'meets' : 'MISSES');
  const above = (memory - empty) / 1024;
  const frameGaps = scrolls.map((x) => x.longestFrame);
  lines.push(`chart file of 1000 x 1000 stitches, ${rounds} rounds:`);
  lines.push(`  open: from the dialog's answer to the chart on screen ${spread(opens)} ms | target: <= 1500 -> ${verdict(median(opens) <= 1500)}`);
  lines.push(`  web process ${f(memory / 1024)} MB with the chart, ${f(empty / 1024)} MB for the empty page: ${f(above)} MB above | target: <= 250 MB -> ${verdict(above <= 250)}`);
  lines.push(`  zoom step 10<->11 on screen ${spread(zooms)} ms (script ${spread(zoomScripts)}); plain canvas ${spread(plainZooms)} ms (script ${spread(plainZoomScripts)}) | target: <= 50 -> ${verdict(median(zooms) <= 50)}`);
  lines.push(`  scrolling a step a frame (60 frames): longest frame ${spread(frameGaps)} ms, frames over 20 ms ${spread(scrolls.map((x) => x.framesOver20))}, longest task ${spread(scrolls.map((x) => x.longestTask))} ms, a scroll's script ${spread1(scrolls.map((x) => x.handler))} ms (worst of a round ${spread1(scrolls.map((x) => x.handlerWorst))}); plain canvas longest frame ${spread(plainScrolls.map((x) => x.longestFrame))} ms, frames over 20 ms ${spread(plainScrolls.map((x) => x.framesOver20))}, a scroll's script ${spread1(plainScrolls.map((x) => x.handler))} ms | target: frames <= 20 -> ${verdict(median(frameGaps) <= 20)}`);
  lines.push(`  the same 60 frames without scrolling (the engine's own pace): longest frame ${spread(stills.map((x) => x.longestFrame))} ms, frames over 20 ms ${spread(stills.map((x) => x.framesOver20))}; plain canvas ${spread(plainStills.map((x) => x.longestFrame))} ms, over 20 ms ${spread(plainStills.map((x) => x.framesOver20))}`);
  return lines;
}

// A chart file of 500 x 500 stitches with 50,000 backstitch segments and the same chart without
// them, opened in turns (a photo's chart between two opens, so that each replaces a chart of
// another size): from the open dialog's answer to the chart on screen, then zoom steps 10 <-> 11.
async function outlinedChart(fx, rounds) {
  const openButton = () => [...document.querySelectorAll('.file-actions button.btn-primary')][1];
  const times = { plain500: { open: [], reply: [], zoom: [] }, outlined500: { open: [], reply: [], zoom: [] } };
  for (let i = 0; i < rounds; i++) {
    for (const key of i % 2 ? ['outlined500', 'plain500'] : ['plain500', 'outlined500']) {
      await openPhoto(fx.squareA, null);
      await Probe.QueueOpen(fx[key]);
      await idle();
      const t0 = now();
      openButton().click();
      await waitFor('the 500 x 500 chart', () => pageChartSize()?.width === 500 && pageChartSize()?.height === 500, 120000);
      await frame();
      times[key].open.push((await frame()) - t0);
      // The engine's and the bridge's part: to the document parsed in the page.
      times[key].reply.push(bridge.chartAt - t0);
      times[key].zoom.push(await timedToScreen(() => setSlider(2, 11)));
      times[key].zoom.push(await timedToScreen(() => setSlider(2, 10)));
      log(`outlined round ${i + 1}, ${key}: on screen ${times[key].open.at(-1).toFixed(0)} ms, zoom ${times[key].zoom.slice(-2).map((x) => x.toFixed(0)).join(', ')} ms`);
    }
  }
  const f = (x) => x.toFixed(0);
  const ratio = (what) => median(times.outlined500[what]) / median(times.plain500[what]);
  const verdict = (r) => (r <= 1.5 ? 'meets' : 'MISSES');
  return [
    `chart file of 500 x 500 stitches with 50,000 backstitches beside it without them, ${rounds} rounds:`,
    `  open: with ${f(median(times.outlined500.open))} ms, without ${f(median(times.plain500.open))} ms (medians): ${ratio('open').toFixed(2)}x | target: <= 1.5x -> ${verdict(ratio('open'))}`,
    `    of which the file read, sent and parsed (to the document in the page): with ${f(median(times.outlined500.reply))} ms, without ${f(median(times.plain500.reply))} ms; the page's part after it: with ${f(median(times.outlined500.open) - median(times.outlined500.reply))} ms, without ${f(median(times.plain500.open) - median(times.plain500.reply))} ms`,
    `  zoom step 10<->11: with ${f(median(times.outlined500.zoom))} ms, without ${f(median(times.plain500.zoom))} ms (medians): ${ratio('zoom').toFixed(2)}x | target: <= 1.5x -> ${verdict(ratio('zoom'))}`,
  ];
}

main()
  .then((result) => Probe.Report(stringify(result)))
  .catch((e) => Probe.Report(stringify({ error: String(e && e.stack ? e.stack : e) })));
