// Runs inside the page before its script (page.addInitScript): a window.tramelia that
// answers like the native side, from a picture drawn by code. Options:
//   height(width)  -> chart height for a width (default: 3/4 of the width, rounded)
//   holdSave       -> the saves never settle (a save that stays open)
//   holdConvert    -> conversions after the first never settle (work in progress stays)
//   saveAs         -> the path SaveImageWith resolves with (default: a file in ~/bordados)
//   failSave       -> SaveImageWith and SavePatternWith reject with this text (a list: one
//                     per save, the last one repeating; null for a save that works)
//   failConvert    -> conversions of a path ending in this text reject with "JPEG data ends too early"
//   pickFiles      -> the paths PickFile gives, one per call (the last one repeats)
//   chartFile      -> what OpenChart gives: { width, height, title, kept } of a chart file drawn
//                     from the same landscape with a bare top row (default 60 x 40), or null;
//                     with `bare`, every square bare; with `kinds` ({ Parts, Lines, Points,
//                     Fabric } as the document writes them, but a thread code such as '310' in
//                     place of each palette index), those too, a thread not in the palette
//                     joining it
// The document operations answer with documents (cells as palette indices, -1 for no stitch);
// ProcessChart with blends makes the sky's lightest blue a blend of it and Winter White.
// ThreadRange answers the landscape's threads and a few more.
// Every call is recorded in window.__calls.
export function fakeBridge(options) {
  const threads = [
    ['3865', 'Winter White', '#f9f7f1'],
    ['3325', 'Baby Blue', '#b8d2e6'],
    ['334', 'Medium Baby Blue', '#739fc1'],
    ['322', 'Dark Baby Blue', '#5a8fb8'],
    ['703', 'Chartreuse', '#7bb535'],
    ['699', 'Green', '#056517'],
    ['321', 'Red', '#c72b3b'],
    ['725', 'Topaz', '#ffc840'],
    ['310', 'Black', '#000000'],
  ];
  // A small landscape: sky, a sun, green hills with a dark ridge, a red flower.
  function threadAt(x, y) {
    const sun = Math.hypot(x - 0.72, y - 0.25);
    const hill = 0.62 + 0.08 * Math.sin(x * 7);
    const flower = Math.hypot(x - 0.3, y - 0.78);
    if (flower < 0.06) return 6;
    if (flower < 0.08) return 8;
    if (y > hill) return y > hill + 0.02 ? 5 : 4;
    if (sun < 0.1) return 7;
    if (y < 0.2) return 3;
    if (y < 0.35) return 2;
    if (y < 0.5) return 1;
    return 0;
  }
  function chartFor(width, fixedHeight) {
    const height = fixedHeight ?? (options.height ? options.height : Math.round((width * 3) / 4));
    const used = new Set();
    const pixels = [];
    for (let r = 0; r < height; r++) {
      const row = [];
      for (let c = 0; c < width; c++) {
        const i = threadAt((c + 0.5) / width, (r + 0.5) / height);
        used.add(i);
        row.push(threads[i][2]);
      }
      pixels.push(row);
    }
    const dmcList = [...used].map((i) => {
      const [ID, Name, Hex] = threads[i];
      const n = parseInt(Hex.slice(1), 16);
      return { ID, Name, Hex, R: n >> 16, G: (n >> 8) & 255, B: n & 255 };
    });
    return { width, height, pixels, dmcList };
  }
  function photo() {
    const canvas = document.createElement('canvas');
    canvas.width = 400;
    canvas.height = 300;
    const ctx = canvas.getContext('2d');
    for (let y = 0; y < 300; y += 2)
      for (let x = 0; x < 400; x += 2) {
        ctx.fillStyle = threads[threadAt(x / 400, y / 300)][2];
        ctx.fillRect(x, y, 2, 2);
      }
    return canvas.toDataURL('image/png');
  }
  // The document of a chart: its threads as the palette, in the order the chart lists them.
  function documentFor(chart, extra) {
    const index = new Map(chart.dmcList.map((d, i) => [d.Hex, i]));
    return {
      Width: chart.width,
      Height: chart.height,
      Title: 'paisagem.png',
      Designer: '',
      Copyright: '',
      Origin: null,
      Palette: chart.dmcList.map((d) => ({ ...d, Brand: 'DMC' })),
      Cells: chart.pixels.flat().map((hex) => index.get(hex)),
      Kept: [],
      ...extra,
    };
  }
  function chartFile() {
    const file = { width: 60, height: 40, title: 'jardim.oxs', kept: [], ...options.chartFile };
    const document = documentFor(chartFor(file.width, file.height), { Title: file.title, Kept: file.kept });
    for (let c = 0; c < (file.bare ? document.Cells.length : file.width); c++) document.Cells[c] = -1;
    const entryOf = (code) => {
      let at = document.Palette.findIndex((e) => e.ID === code);
      if (at < 0) {
        const [ID, Name, Hex] = threads.find((t) => t[0] === code);
        const n = parseInt(Hex.slice(1), 16);
        document.Palette.push({ ID, Name, Hex, R: n >> 16, G: (n >> 8) & 255, B: n & 255, Brand: 'DMC' });
        at = document.Palette.length - 1;
      }
      return at;
    };
    const { Parts, Lines, Points, Fabric } = file.kinds ?? {};
    const withEntry = (list, place) => list.map((e) => e.map((v, i) => (i === place ? entryOf(v) : v)));
    if (Parts) document.Parts = withEntry(Parts, 4);
    if (Lines) document.Lines = withEntry(Lines, 4);
    if (Points) document.Points = withEntry(Points, 2);
    if (Fabric) document.Fabric = Fabric;
    return document;
  }
  const calls = (window.__calls = []);
  const record = (name, args) => calls.push([name, ...args]);
  window.__chartFor = chartFor;
  const picks = options.pickFiles ?? ['/home/ana/fotos/paisagem.png'];
  let picked = 0;
  let conversions = 0;
  let saves = 0;
  const convert = (name, a) => {
    record(name, a);
    if (options.failConvert && a[0].endsWith(options.failConvert))
      return Promise.reject('JPEG data ends too early');
    if (options.holdConvert && conversions++ > 0) return new Promise(() => {});
    return Promise.resolve(chartFor(a[1]));
  };
  const save = (name, a, answer) => {
    record(name, a);
    if (options.holdSave) return new Promise(() => {});
    const failure = Array.isArray(options.failSave)
      ? options.failSave[Math.min(saves++, options.failSave.length - 1)]
      : options.failSave;
    if (failure) return Promise.reject(failure);
    return Promise.resolve(answer);
  };
  window.tramelia = {
    App: {
      PickFile: (...a) => {
        record('PickFile', a);
        return Promise.resolve(picks[Math.min(picked++, picks.length - 1)]);
      },
      GetImageBase64: (...a) => (record('GetImageBase64', a), Promise.resolve(photo())),
      ProcessImage: (...a) => convert('ProcessImage', a),
      ProcessImageWith: (...a) => convert('ProcessImageWith', a),
      SaveImage: (...a) => save('SaveImage', a, null),
      SaveImageWith: (...a) => save('SaveImageWith', a, options.saveAs ?? '/home/ana/bordados/paisagem.jpg'),
      SavePatternWith: (...a) => save('SavePatternWith', a, options.saveAs ?? '/home/ana/bordados/paisagem.pdf'),
      ProcessChart: (...a) =>
        convert('ProcessChart', a).then((chart) => {
          const made = documentFor(chart, { Origin: { Photo: a[0], Width: a[1], ColorLimit: a[2], Options: a[3] } });
          const blue = made.Palette.find((e) => e.ID === '3325');
          if (a[3]?.blends && blue)
            Object.assign(blue, {
              Blend: { ID: '3865', Name: 'Winter White', Hex: '#f9f7f1', R: 249, G: 247, B: 241, Brand: 'DMC' },
              MixHex: '#dbe6ed',
            });
          return made;
        }),
      OpenChart: (...a) => {
        record('OpenChart', a);
        return Promise.resolve(options.chartFile === null ? null : chartFile());
      },
      OpenChartFile: (...a) => {
        record('OpenChartFile', a);
        return Promise.resolve(options.chartFile === null ? null : { Path: '/home/ana/bordados/jardim.oxs', Document: chartFile() });
      },
      StartFile: () => Promise.resolve(null),
      // The chart file's limits, as the native side tells them.
      ChartLimits: () =>
        Promise.resolve({ Side: 1000, Entries: 1000, Elements: 1000000, TextBytes: 4096, KeptSections: 64, ColorLimit: 1000000, FileBytes: 67108864 }),
      SaveChart: (...a) => save('SaveChart', a, options.saveAs ?? '/home/ana/bordados/paisagem.oxs'),
      SaveChartFile: (...a) => save('SaveChartFile', a, options.saveAs ?? '/home/ana/bordados/paisagem.oxs'),
      SaveChartAs: (...a) => save('SaveChartAs', a, options.saveAs ?? '/home/ana/bordados/paisagem.oxs'),
      SaveChartImage: (...a) => save('SaveChartImage', a, options.saveAs ?? '/home/ana/bordados/paisagem.jpg'),
      SaveChartPattern: (...a) => save('SaveChartPattern', a, options.saveAs ?? '/home/ana/bordados/paisagem.pdf'),
      SetEditState: () => Promise.resolve(null),
      CloseWindow: () => Promise.resolve(null),
      RequestClose: () => Promise.resolve(null),
      ThreadRange: (...a) => {
        record('ThreadRange', a);
        const more = [
          ['413', 'Dark Pewter Gray', '#56565a'],
          ['414', 'Dark Steel Gray', '#8c8c8c'],
          ['415', 'Pearl Gray', '#d3d3d6'],
          ['BLANC', 'White', '#ffffff'],
          ['ECRU', 'Ecru', '#f0eada'],
          ['3325', 'Baby Blue', '#b8d2e6'],
          ['150', 'Ultra Very Dark Dusty Rose', '#ab0249'],
          ['151', 'Very Light Dusty Rose', '#f0cecf'],
          ['152', 'Medium Light Shell Pink', '#e2a099'],
          ['153', 'Very Light Violet', '#e6ccd9'],
          ['154', 'Very Dark Grape', '#572433'],
          ['155', 'Medium Dark Blue Violet', '#9891b6'],
          ['156', 'Medium Light Blue Violet', '#a3aed1'],
          ['157', 'Very Light Cornflower Blue', '#bbc3d9'],
          ['158', 'Medium Very Dark Cornflower Blue', '#4c526e'],
          ['159', 'Light Gray Blue', '#c7cae7'],
        ];
        const all = [...threads.filter(([ID]) => ID !== '3325'), ...more];
        return Promise.resolve(
          all.map(([ID, Name, Hex]) => {
            const n = parseInt(Hex.slice(1), 16);
            return { ID, Name, Hex, R: n >> 16, G: (n >> 8) & 255, B: n & 255 };
          }),
        );
      },
    },
    openURL: (...a) => {
      record('openURL', a);
    },
    // The codes the native side gives with the failures these tests make it reject with.
    errorCode: (message) =>
      [
        [/: No such file or directory$/, 'NotFound'],
        [/: Permission denied$/, 'NoPermission'],
        [/: No space left on device$/, 'NoSpace'],
        [/: Text file busy$/, 'Busy'],
        [/^JPEG data ends too early$/, 'Damaged'],
      ].find(([pattern]) => pattern.test(String(message)))?.[1] ?? '',
  };
}
