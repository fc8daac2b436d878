import { vi } from 'vitest';

// A window.tramelia whose calls stay pending until the test settles them, so a test decides
// the order in which the native side answers.
export function installHost() {
  const pending = [];
  const method = (name) =>
    vi.fn(
      (...args) =>
        new Promise((resolve, reject) => pending.push({ name, args, resolve, reject })),
    );
  const host = {
    App: {
      PickFile: method('PickFile'),
      GetImageBase64: method('GetImageBase64'),
      ProcessImage: method('ProcessImage'),
      SaveImage: method('SaveImage'),
      SavePattern: method('SavePattern'),
      ProcessImageWith: method('ProcessImageWith'),
      SaveImageWith: method('SaveImageWith'),
      SavePatternWith: method('SavePatternWith'),
    },
    openURL: vi.fn(),
  };
  window.tramelia = host;
  return {
    host,
    // The oldest unsettled call of an operation.
    next(name) {
      const i = pending.findIndex((p) => p.name === name);
      if (i < 0) throw new Error(`no pending ${name} call`);
      return pending.splice(i, 1)[0];
    },
    count: (name) => host.App[name].mock.calls.length,
    args: (name) => host.App[name].mock.calls.map((c) => c),
  };
}

// A chart of `width` x `height` stitches; `hexAt(r, c)` (zero-based) gives each colour.
export function makeChart(width, height, hexAt = () => '#112233') {
  const pixels = Array.from({ length: height }, (_, r) =>
    Array.from({ length: width }, (_, c) => hexAt(r, c)),
  );
  const hexes = [...new Set(pixels.flat())];
  const dmcList = hexes.map((Hex, i) => ({ ID: `${100 + i}`, Name: `Thread ${i}`, Hex, R: 0, G: 0, B: 0 }));
  return { width, height, pixels, dmcList };
}
