import { describe, expect, it } from 'vitest';
import {
  NO_STITCH,
  chartOf,
  countThreads,
  documentOf,
  keptSections,
  listedThreads,
  threadCode,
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
});
