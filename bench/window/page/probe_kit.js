// What both page probes need: the clock, frames, waits, the sliders and a watch of the main
// thread. page_probe.js and edit_probe.js import it (the bench serves it as /probe-kit.js).

export const now = () => performance.now();
export const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(now())));
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function waitFor(what, test, timeout = 120000) {
  const end = now() + timeout;
  while (!test()) {
    if (now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(20);
  }
}

// Quiet: four frames in a row at most 60 ms apart, or 10 s at most on a busy machine.
export async function idle() {
  const start = now();
  let last = await frame();
  let calm = 0;
  while (calm < 4 && now() - start < 10000) {
    const t = await frame();
    calm = t - last <= 60 ? calm + 1 : 0;
    last = t;
  }
  await sleep(100);
}

const valueSetter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;

// Index 0: width, 1: colour limit, 2: zoom (the order of the controls row).
export function setSlider(index, value) {
  const input = document.querySelectorAll('input[type=range]')[index];
  valueSetter.call(input, String(value));
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

export const longTaskObserved = typeof PerformanceObserver !== 'undefined' &&
  (PerformanceObserver.supportedEntryTypes ?? []).includes('longtask');

// The longest stretch the page's main thread was busy with one thing (a task, or a rendering
// update) until stop(), and how many such stretches passed 50 ms: from a long-task observer
// where the engine has one, else a zero timeout set again each time it fires (every 4 ms at
// most, so it leaves the thread to the page) and the longest wait between two of them. Also the
// longest gap between two frames, how many there were and how many of them took over 20 ms.

export function busyWatch() {
  const out = { longestTask: 0, longestFrame: 0, frames: 0, framesOver20: 0, tasksOver50: 0, on: true };
  let observer = null;
  if (longTaskObserved) {
    observer = new PerformanceObserver((list) => {
      for (const e of list.getEntries()) {
        out.longestTask = Math.max(out.longestTask, e.duration);
        if (e.duration > 50) out.tasksOver50++;
      }
    });
    observer.observe({ entryTypes: ['longtask'] });
  } else {
    let lastTick = now();
    const tick = () => {
      const t = now();
      const gap = t - lastTick;
      out.longestTask = Math.max(out.longestTask, gap);
      if (gap > 50) out.tasksOver50++;
      lastTick = t;
      if (out.on) setTimeout(tick, 0);
    };
    setTimeout(tick, 0);
  }
  const frames = (async () => {
    let last = await frame();
    while (out.on) {
      const t = await frame();
      out.longestFrame = Math.max(out.longestFrame, t - last);
      out.frames++;
      if (t - last > 20) out.framesOver20++;
      last = t;
    }
  })();
  return {
    async stop() {
      out.on = false;
      await frames;
      observer?.disconnect();
      return out;
    },
  };
}

// --- A plain canvas: the chart drawn as a developer would draw it on one canvas --------------
// The squares of `colours` (width x height '#rrggbb' texts, '' for bare fabric) at `zoom` px with
// 1 px gaps, heavier lines every ten and the same 9 px frame as the page, in a canvas as large as
// the box that stays in its view; every change draws the whole visible part again with one
// fillRect a square. `box` is an empty scrolling box.
export function plainCanvas(box, width, height, colours, zoom) {
  const sizer = document.createElement('div');
  sizer.style.cssText = 'position:relative;flex:none;max-width:none;margin:0';
  const canvas = document.createElement('canvas');
  canvas.style.cssText = 'position:sticky;left:0;top:0;display:block';
  sizer.appendChild(canvas);
  box.appendChild(sizer);
  const ctx = canvas.getContext('2d');
  let z = zoom;
  let w = 0;
  let h = 0;
  const layout = () => {
    const pitch = z + 1;
    const cw = width * pitch + 17;
    const ch = height * pitch + 17;
    sizer.style.width = `${cw}px`;
    sizer.style.height = `${ch}px`;
    w = Math.min(box.clientWidth, cw);
    h = Math.min(box.clientHeight, ch);
    canvas.width = w;
    canvas.height = h;
    canvas.style.width = `${w}px`;
    canvas.style.height = `${h}px`;
  };
  const draw = () => {
    const pitch = z + 1;
    const left = box.scrollLeft;
    const top = box.scrollTop;
    ctx.fillStyle = '#444';
    ctx.fillRect(0, 0, w, h);
    const c0 = Math.max(0, Math.floor((left - 9) / pitch));
    const c1 = Math.min(width, Math.ceil((left + w - 9) / pitch));
    const r0 = Math.max(0, Math.floor((top - 9) / pitch));
    const r1 = Math.min(height, Math.ceil((top + h - 9) / pitch));
    for (let r = r0; r < r1; r++)
      for (let c = c0; c < c1; c++) {
        ctx.fillStyle = colours[r * width + c] || '#f6f3ea';
        ctx.fillRect(9 + c * pitch - left, 9 + r * pitch - top, z, z);
      }
    ctx.fillStyle = 'rgba(0, 0, 0, 0.7)';
    for (let c = c0 + ((9 - (c0 % 10)) % 10); c < c1; c += 10) ctx.fillRect(9 + c * pitch + z - 2 - left, 0, 2, h);
    for (let r = r0 + ((9 - (r0 % 10)) % 10); r < r1; r += 10) ctx.fillRect(0, 9 + r * pitch + z - 2 - top, w, 2);
  };
  box.addEventListener('scroll', draw);
  layout();
  draw();
  return {
    zoom(next) {
      z = next;
      layout();
      draw();
    },
    paint(indices, hex) {
      for (const at of indices) colours[at] = hex;
      draw();
    },
    remove() {
      box.removeEventListener('scroll', draw);
      sizer.remove();
    },
  };
}

// The old grid's style, for the plain DOM comparison (the page draws on a canvas now): squares
// of --zoom with 1 px gaps, heavier borders every ten, bare fabric.
export const PLAIN_GRID_CSS = `
@property --zoom { syntax: '<length>'; inherits: false; initial-value: 10px; }
.stitch-grid { display: grid; background-color: #444; gap: 1px; border: 1px solid #444; width: fit-content; height: fit-content; padding: 8px; margin: auto; }
.preview-box > .stitch-grid { max-width: none; }
.stitch-row { grid-column: 1 / -1; display: grid; grid-template-columns: inherit; grid-template-rows: minmax(0, 1fr); column-gap: 1px; content-visibility: auto; }
.stitch-pixel { cursor: crosshair; transition: filter .15s; }
.stitch-pixel:hover { position: relative; filter: brightness(1.3); z-index: 5; }
.stitch-pixel.no-stitch { background: #f6f3ea radial-gradient(circle, #c9c2b2 0 18%, transparent 20%); }
.major-grid-x { border-right: 2px solid rgba(0, 0, 0, .7) !important; }
.major-grid-y { border-bottom: 2px solid rgba(0, 0, 0, .7) !important; }
`;

export function addPlainGridStyle() {
  const style = document.createElement('style');
  style.textContent = PLAIN_GRID_CSS;
  document.head.appendChild(style);
}

// The chart the page shows, as it names its picture: { width, height } or null. An older page
// (one grid element a square) answers by its squares.
export function pageChartSize() {
  const canvas = document.querySelector('.chart-preview canvas[role="img"]');
  if (canvas) {
    const m = /(\d+) × (\d+)/.exec(canvas.getAttribute('aria-label') ?? '');
    return m ? { width: Number(m[1]), height: Number(m[2]) } : null;
  }
  const grid = document.querySelector('.chart-preview .stitch-grid');
  if (!grid) return null;
  const m = /repeat\((\d+)/.exec(grid.style.gridTemplateColumns);
  const count = grid.getElementsByClassName('stitch-pixel').length;
  return m ? { width: Number(m[1]), height: count / Number(m[1]) } : null;
}
