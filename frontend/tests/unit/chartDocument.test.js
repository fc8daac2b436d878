import { describe, expect, it } from 'vitest';
import {
  NO_STITCH,
  chartOf,
  countThreads,
  documentOf,
  entryColor,
  keptSections,
  listedThreads,
  sameThread,
  threadCode,
  threadName,
} from '../../src/chart/chartDocument.js';

const entry = (ID, Hex, Brand = 'DMC') => ({ ID, Name: `N${ID}`, Hex, R: 1, G: 2, B: 3, Brand });

// A 4 x 2 chart file: a bare square, an Anchor thread, a palette entry no stitch uses.
const fileDocument = {
  Width: 4,
  Height: 2,
  Title: 'Rosa',
  Designer: 'Ana',
  Copyright: '© Ana',
  Origin: null,
  Palette: [entry('3865', '#F9F7F1'), entry('403', '#1e1e1e', 'Anchor'), entry('BLANC', '#ffffff'), entry('310', '#000000')],
  Cells: [0, 0, 1, NO_STITCH, 3, 3, 3, 1],
  Kept: [
    { Section: 'backstitches', Count: 2, XML: '<backstitch a="1"/><backstitch a="2"/>' },
    { Section: 'commentboxes', Count: 0, XML: '' },
  ],
};

describe('chart document', () => {
  it('goes back to the native side as it came, cells as a plain list, colours in lower case', () => {
    const chart = chartOf(fileDocument);
    expect(chart.cells).toBeInstanceOf(Int32Array);
    expect(chart.palette[0].Hex).toBe('#f9f7f1');
    const back = documentOf(chart);
    expect(Array.isArray(back.Cells)).toBe(true);
    expect(back).toEqual({ ...fileDocument, Palette: fileDocument.Palette.map((e) => ({ ...e, Hex: e.Hex.toLowerCase() })) });
    expect(JSON.parse(JSON.stringify(back)).Cells).toEqual(fileDocument.Cells);
  });

  it('sends every kind of stitch, the fabric and what the file wrote back as they came', () => {
    const kinds = {
      ...fileDocument,
      Palette: [{ ...entry('310', '#000000'), Strands: 2, LineStrands: 1, Keep: { k: [['symbol', '100']] } }, entry('321', '#c72b3b')],
      Cells: [0, 0, 1, NO_STITCH, 1, 1, 1, 1],
      Kept: [{ Section: 'format', Count: 0, XML: '', Attributes: [['comments01', 'by hand']] }],
      Fabric: { Hex: '#c8a096', Name: 'Dusty Rose', Kind: 'Aida', Count: 18, Keep: { k: [['kind', 'Aida']] } },
      Parts: [[1, 0, 3, 2, 0, { k: [1, []] }], [2, 1, 4, 0, 1]],
      Lines: [[0.5, 1, 2.5, 1, 0, 0]],
      Points: [[1.5, 1.5, 1, 1, { k: ['bead3mm', []] }]],
    };
    expect(documentOf(chartOf(kinds))).toEqual(kinds);
    // A document without them sends none back.
    expect(Object.keys(documentOf(chartOf(fileDocument)))).not.toContain('Parts');
  });

  it.each([
    ['no document', null],
    ['cells of another size', { ...fileDocument, Cells: [0, 0] }],
    ['no palette', { ...fileDocument, Palette: undefined }],
  ])('refuses %s', (_, document) => {
    expect(() => chartOf(document)).toThrow(/^chart: /);
  });

  it('counts each entry’s stitches, bare squares in none, and lists the used ones in the key’s order', () => {
    const chart = chartOf(fileDocument);
    const counts = countThreads(chart.cells, chart.palette.length);
    expect([...counts]).toEqual([2, 2, 0, 3]);
    // Opened from a file (no origin): the key's order; other makers' codes carry their name.
    expect(listedThreads(chart, counts).map((t) => [t.ID, t.count])).toEqual([
      ['310', 3],
      ['3865', 2],
      ['Anchor 403', 2],
    ]);
    // Made from a photo with the basic threads: the document's order.
    const basic = { ...chart, origin: { Options: { threads: 'basic' } } };
    expect(listedThreads(basic, counts).map((t) => t.index)).toEqual([0, 1, 3]);
    const full = { ...chart, origin: { Options: { threads: 'full' } } };
    expect(listedThreads(full, counts).map((t) => t.index)).toEqual([3, 0, 1]);
  });

  it('names threads and the kept sections as the stitcher reads them', () => {
    expect(threadCode(entry('310', '#000000'))).toBe('310');
    expect(threadCode({ ID: '310' })).toBe('310');
    expect(threadCode(entry('403', '#000000', 'Anchor'))).toBe('Anchor 403');
    expect(keptSections(chartOf(fileDocument))).toEqual([{ section: 'backstitches', count: 2 }]);
  });

  // 310 + 413 as the native side sends it: the first thread's entry, the second in Blend.
  const blend = { ...entry('310', '#000000'), Name: 'Black', Blend: { ...entry('413', '#56565A'), Name: 'Dark Pewter Gray' }, MixHex: '#3F3F42' };

  it('keeps a blend whole: both threads, its mix for the squares, both codes and names', () => {
    const document = { ...fileDocument, Palette: [...fileDocument.Palette, blend], Cells: [4, 4, 1, NO_STITCH, 3, 3, 4, 0] };
    const chart = chartOf(document);
    const mixed = chart.palette[4];
    expect(mixed.Blend.Hex).toBe('#56565a');
    expect(mixed.MixHex).toBe('#3f3f42');
    expect(entryColor(mixed)).toBe('#3f3f42');
    expect(entryColor(chart.palette[3])).toBe('#000000');
    expect(threadCode(mixed)).toBe('310 + 413');
    expect(threadName(mixed)).toBe('Black + Dark Pewter Gray');
    expect(threadName(chart.palette[3])).toBe('N310');
    const back = documentOf(chart).Palette;
    expect(back[4]).toEqual({ ...blend, Hex: '#000000', Blend: { ...blend.Blend, Hex: '#56565a' }, MixHex: '#3f3f42' });
    expect('Blend' in back[3] || 'MixHex' in back[3]).toBe(false);
    // In the key's order a blend follows the thread it starts with.
    const counts = countThreads(chart.cells, chart.palette.length);
    expect(listedThreads(chart, counts).map((t) => t.ID)).toEqual(['310', '310 + 413', '3865', 'Anchor 403']);
  });

  it.each([
    ['a thread and itself', entry('310', '#000000'), entry('310', '#111111'), true],
    ['another code', entry('310', '#000000'), entry('311', '#000000'), false],
    ['another maker', entry('403', '#000000'), entry('403', '#000000', 'Anchor'), false],
    ['no maker given is DMC', { ID: '310' }, entry('310', '#000000'), true],
    ['a blend and its first thread', blend, entry('310', '#000000'), false],
    ['a thread and a blend it starts', entry('310', '#000000'), blend, false],
    ['a blend and itself', blend, { ...blend }, true],
    ['blends of other second threads', blend, { ...blend, Blend: entry('414', '#000000') }, false],
  ])('%s: same thread %s', (_, a, b, same) => {
    expect(sameThread(a, b)).toBe(same);
  });

  it('lists a thread just added while it has no stitches, once, in the key’s order or last', () => {
    const chart = chartOf(fileDocument);
    const counts = countThreads(chart.cells, chart.palette.length);
    const added = { ...entry('3325', '#b8d2e6'), Name: 'Baby Blue' };
    expect(listedThreads(chart, counts, added).map((t) => [t.index, t.ID, t.count])).toEqual([
      [3, '310', 3],
      [-1, '3325', 0],
      [0, '3865', 2],
      [1, 'Anchor 403', 2],
    ]);
    // Already in the palette without stitches (BLANC): listed at its own index, not twice.
    expect(listedThreads(chart, counts, entry('BLANC', '#ffffff')).map((t) => [t.index, t.ID])).toEqual([
      [2, 'BLANC'],
      [3, '310'],
      [0, '3865'],
      [1, 'Anchor 403'],
    ]);
    // With stitches already: listed once.
    expect(listedThreads(chart, counts, entry('310', '#000000'))).toHaveLength(3);
    const basic = { ...chart, origin: { Options: { threads: 'basic' } } };
    expect(listedThreads(basic, counts, added).map((t) => t.ID)).toEqual(['3865', 'Anchor 403', '310', '3325']);
  });
});
