import { vi } from 'vitest';

// The codes the native side gives with the failures these tests make it reject with: by the
// system's reason, as the engine sets them from errno, and by the engine's own words.
const FAILURE_CODES = [
  [/: (No such file or directory|Not a directory)$/, 'NotFound'],
  [/: (Permission denied|Operation not permitted)$/, 'NoPermission'],
  [/: (No space left on device|Disk quota exceeded)$/, 'NoSpace'],
  [/: (Device or resource busy|Text file busy)$/, 'Busy'],
  [/^image: unknown format$|^not a PNG or JPEG picture$/, 'NotAPicture'],
  [/^Premature end of JPEG file$|^IDAT: CRC error$|^JPEG data ends too early$/, 'Damaged'],
  [/^image: picture too large/, 'TooLarge'],
  [/^chart: /, 'NotAChart'],
];
export const failureCode = (message) => FAILURE_CODES.find(([pattern]) => pattern.test(String(message)))?.[1] ?? '';

// The limits the native side tells (ChartLimits): the chart file's.
export const CHART_LIMITS = Object.freeze({
  Side: 1000,
  Entries: 1000,
  Elements: 1000000,
  TextBytes: 4096,
  KeptSections: 64,
  ColorLimit: 1000000,
  FileBytes: 67108864,
});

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
      ProcessChart: method('ProcessChart'),
      OpenChart: method('OpenChart'),
      OpenChartFile: method('OpenChartFile'),
      SaveChart: method('SaveChart'),
      SaveChartFile: method('SaveChartFile'),
      SaveChartAs: method('SaveChartAs'),
      SaveChartImage: method('SaveChartImage'),
      SaveChartPattern: method('SaveChartPattern'),
      ThreadRange: method('ThreadRange'),
      // The close question's bookkeeping answers at once: no test here orders it.
      SetEditState: vi.fn(() => Promise.resolve(null)),
      CloseWindow: vi.fn(() => Promise.resolve(null)),
      RequestClose: vi.fn(() => Promise.resolve(null)),
      ChartLimits: vi.fn(() => Promise.resolve(CHART_LIMITS)),
      // Started without a file, unless a test says otherwise before the page loads.
      StartFile: vi.fn(() => Promise.resolve(null)),
    },
    openURL: vi.fn(),
    // A test may give a failure's text a code of its own (codes.set(text, code)).
    codes: new Map(),
    errorCode: (message) => host.codes.get(String(message)) ?? failureCode(message),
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

// The document of a chart of `width` x `height` stitches; `hexAt(r, c)` (zero-based) gives each
// colour ('' for no stitch). `extra` is merged into the document (Title, Origin, Kept, ...).
export function makeChart(width, height, hexAt = () => '#112233', extra = {}) {
  const pixels = Array.from({ length: height }, (_, r) => Array.from({ length: width }, (_, c) => hexAt(r, c)));
  const hexes = [...new Set(pixels.flat())].filter(Boolean);
  const dmcList = hexes.map((Hex, i) => ({ ID: `${100 + i}`, Name: `Thread ${i}`, Hex, R: 0, G: 0, B: 0 }));
  return documentOf(pixels, dmcList, extra);
}

// The document of a chart given as the plain operations give it: rows of colour texts ('' for
// no stitch) and the listed threads, in their order.
export function documentOf(pixels, dmcList, extra = {}) {
  const index = new Map(dmcList.map((d, i) => [d.Hex.toLowerCase(), i]));
  return {
    Width: pixels[0]?.length ?? 0,
    Height: pixels.length,
    Title: 'rosa.png',
    Designer: '',
    Copyright: '',
    Origin: { Photo: '/home/ana/rosa.png', Width: 80, ColorLimit: 24, Options: { threads: 'basic', match: 'rgb', cleanup: false } },
    Palette: dmcList.map((d) => ({ R: 0, G: 0, B: 0, Brand: 'DMC', ...d })),
    Cells: pixels.flat().map((hex) => (hex ? (index.get(hex.toLowerCase()) ?? -1) : -1)),
    Kept: [],
    ...extra,
  };
}
