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
// longest gap between two frames and how many there were.

export function busyWatch() {
  const out = { longestTask: 0, longestFrame: 0, frames: 0, tasksOver50: 0, on: true };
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
