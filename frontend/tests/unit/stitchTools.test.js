import { describe, expect, it } from 'vitest';
import { NO_STITCH, chartOf, documentOf, listedThreads } from '../../src/chart/chartDocument.js';
import { ChartEditor } from '../../src/chart/chartEditor.js';
import { cornerAt, halfAt, lineTouchesSquare, snapPoint } from '../../src/chart/stitchGeometry.js';
import { StitchTools } from '../../src/chart/stitchTools.js';
import { editStatusText, kindCountsText, underText } from '../../src/texts/texts.js';

const _ = NO_STITCH;
const entry = (ID, Name = `N${ID}`) => ({ ID, Name, Hex: '#000000', R: 0, G: 0, B: 0, Brand: 'DMC' });
const PALETTE = () => [entry('310', 'Black'), entry('321', 'Red'), entry('699', 'Green')];

// A chart document of `rows` (palette indices, _ for bare) with the other kinds given.
function documentWith(rows, { parts = [], lines = [], points = [] } = {}) {
  return {
    Width: rows[0].length,
    Height: rows.length,
    Palette: PALETTE(),
    Cells: rows.flat(),
    Parts: parts,
    Lines: lines,
    Points: points,
  };
}
function setUp(rows, kinds) {
  const chart = chartOf(documentWith(rows, kinds));
  const editor = new ChartEditor(chart);
  return { chart, editor, tools: new StitchTools(editor) };
}
const blank = (w, h, v = _) => Array.from({ length: h }, () => Array(w).fill(v));
// The chart's state of every kind, to compare before and after undo and redo.
const stateOf = (chart) => JSON.stringify([[...chart.cells], chart.parts, chart.lines, chart.points, chart.palette.length]);

describe('where the pointer lands', () => {
  const chart = { width: 4, height: 3 };
  it.each([
    // pointer, Shift, grid point
    [[1.3, 1.6], false, [1, 2]],
    [[1.3, 1.6], true, [1.5, 1.5]],
    [[0.2, 0.8], true, [0, 1]],
    [[2.74, 0.26], true, [2.5, 0.5]],
    [[-3, 9], false, [0, 3]], // outside the chart: its nearest edge
    [[3.9, 0.1], true, [4, 0]],
  ])('%j (Shift %s) snaps to %j', (at, fine, point) => {
    expect(snapPoint(chart, at[0], at[1], fine)).toEqual(point);
  });

  it.each([
    // u, v within the square, the half and the corner it means
    [0.1, 0.9, 0, 2],
    [0.9, 0.1, 0, 1],
    [0.1, 0.1, 1, 0],
    [0.8, 0.7, 1, 3],
    [0.6, 0.2, 0, 1],
  ])('(%f, %f) is half %i, corner %i', (u, v, half, corner) => {
    expect(halfAt(u, v)).toBe(half);
    expect(cornerAt(u, v)).toBe(corner);
  });

  it.each([
    [[0, 0, 2, 2], [1, 1], true],
    [[0, 1, 3, 1], [1, 0], true], // along its bottom edge
    [[0, 1, 3, 1], [1, 1], true], // along its top edge
    [[0, 0, 1, 1], [1, 0], false], // meets its corner only
    [[0, 2, 2, 0], [1, 1], false],
    [[0.5, 0.5, 0.5, 0.5], [0, 0], false],
  ])('the line %j touches square %j: %s', (l, s, touches) => {
    expect(lineTouchesSquare(...l, ...s)).toBe(touches);
  });
});

describe('backstitch', () => {
  it('a drag is one line between grid points, one step; none of no length, none twice', () => {
    const { chart, editor, tools } = setUp(blank(4, 4));
    expect(tools.drawLine([1, 1], [1, 1], 0)).toBeNull();
    const done = tools.drawLine(tools.snap(0.9, 1.2), tools.snap(3.2, 2.6, true), 0);
    expect(done).toMatchObject({ kind: 'draw', noun: 'backstitch', count: 1, thread: 0 });
    expect(chart.lines).toEqual([[1, 1, 3, 2.5, 0, 0]]);
    expect(tools.drawLine([3, 2.5], [1, 1], 0)).toBeNull();
    expect(editor.done).toHaveLength(1);
    // The same line in another thread takes that thread, as one step.
    tools.drawLine([3, 2.5], [1, 1], 1);
    expect(chart.lines).toEqual([[3, 2.5, 1, 1, 1, 0]]);
    expect(editor.kinds.countsOf(0)[4]).toBe(0);
    editor.undo();
    expect(chart.lines).toEqual([[1, 1, 3, 2.5, 0, 0]]);
    expect(editor.kinds.countsOf(0)[4]).toBe(1);
  });

  it('clicks one after another draw a joined line, shown as it goes, one step when it ends', () => {
    const { chart, editor, tools } = setUp(blank(5, 5));
    expect(tools.lineClick([0, 0], 0)).toBeNull();
    expect(tools.lineClick([2, 0], 0)).toEqual([0, 0, 2, 0, 0, 0]);
    expect(tools.lineClick([2, 0], 0)).toBeNull(); // a double click's second press
    tools.lineClick([2, 2], 0);
    tools.lineClick([0.5, 2], 0);
    expect(chart.lines).toHaveLength(3);
    expect(tools.lineLast).toEqual([0.5, 2]);
    expect(editor.edited).toBe(true);
    expect(editor.done).toHaveLength(0);
    const done = tools.lineEnd();
    expect(done).toMatchObject({ kind: 'draw', count: 3, thread: 0 });
    expect(editStatusText('en', { ...done, threadName: '310 Black' })).toBe('3 backstitches drawn 310 Black');
    expect(editStatusText('pt', { ...done, threadName: '310 Black' })).toBe('3 pontos atrás desenhados 310 Black');
    expect(tools.lineLast).toBeNull();
    editor.undo();
    expect(chart.lines).toEqual([]);
    editor.redo();
    expect(chart.lines.map((l) => l.slice(0, 4))).toEqual([[0, 0, 2, 0], [2, 0, 2, 2], [2, 2, 0.5, 2]]);
  });

  it('Escape after one click draws nothing; an undo or another tool ends an open line first', () => {
    const { chart, editor, tools } = setUp(blank(4, 4));
    tools.lineClick([1, 1], 0);
    expect(tools.lineEnd()).toBeNull();
    expect(editor.edited).toBe(false);
    expect(editor.done).toHaveLength(0);

    tools.lineClick([0, 0], 0);
    tools.lineClick([1, 0], 0);
    tools.lineClick([1, 1], 0);
    editor.undo(); // the joined line ends as a step, and is what is undone
    expect(chart.lines).toEqual([]);
    expect(tools.lineLast).toBeNull();

    tools.lineClick([0, 0], 1);
    tools.lineClick([0, 3], 1);
    tools.placePoint([2, 2], 'knot', 1);
    expect(editor.done.map((s) => s.kind)).toEqual(['draw', 'place']);
  });

  it('a thread new to the chart joins the palette with its first line and leaves it on undo', () => {
    const { chart, editor, tools } = setUp(blank(3, 3));
    tools.lineClick([0, 0], entry('BLANC'));
    expect(chart.palette).toHaveLength(3);
    tools.lineClick([3, 3], entry('BLANC'));
    expect(chart.palette).toHaveLength(4);
    expect(tools.lineEnd()).toMatchObject({ thread: 3, entry: { ID: 'BLANC' } });
    expect(listedThreads(chart, editor.counts, null, editor.kinds).map((t) => t.ID)).toEqual(['BLANC']);
    editor.undo();
    expect(chart.palette).toHaveLength(3);
    editor.redo();
    expect(chart.lines).toEqual([[0, 0, 3, 3, 3, 0]]);
  });
});

describe('part stitches, knots and beads', () => {
  it('a half stitch by the diagonal, quarters by the corner; each takes the full stitch and the parts it covers', () => {
    const { chart, editor, tools } = setUp([[0, 1]]);
    const before = stateOf(chart);
    expect(tools.placePart(0.2, 0.9, 'half', 2)).toMatchObject({ kind: 'place', noun: 'half', count: 1, thread: 2, changed: Int32Array.of(0) });
    expect([...chart.cells]).toEqual([_, 1]);
    expect(editor.counts).toEqual([0, 1, 0]);
    expect(chart.parts).toEqual([[0, 0, 0, 0, 2]]);
    expect(tools.placePart(0.3, 0.2, 'half', 2)).not.toBeNull(); // '\' beside '/'
    expect(tools.placePart(0.6, 0.3, 'half', 2)).toBeNull(); // '/' in its thread again
    // A quarter at the top right covers the '/' half's top leg: the half goes.
    tools.placePart(0.9, 0.1, 'quarter', 1);
    expect(chart.parts).toEqual([[0, 0, 1, 0, 2], [0, 0, 2, 1, 1]]);
    // A three-quarter at the bottom right covers every quarter but the top left.
    tools.placePart(1.8, 0.9, 'threeQuarter', 0);
    expect(chart.parts.at(-1)).toEqual([1, 0, 3, 3, 0]);
    expect([...chart.cells]).toEqual([_, _]);
    tools.placePart(0.1, 0.1, 'threeQuarter', 0);
    expect(chart.parts).toEqual([[1, 0, 3, 3, 0], [0, 0, 3, 0, 0]]);
    expect(editor.kinds.countsOf(0)).toEqual(Int32Array.of(0, 0, 2, 0, 0, 0, 0, 0));
    while (editor.canUndo) editor.undo();
    expect(stateOf(chart)).toBe(before);
    expect(editor.counts).toEqual([1, 1, 0]);
    expect(editor.kinds.countsOf(2)[0]).toBe(0);
  });

  it('a knot or a bead at a grid point takes the place of what was there', () => {
    const { chart, editor, tools } = setUp(blank(3, 3));
    const done = tools.placePoint(tools.snap(1.2, 0.7), 'knot', 0);
    expect(done).toMatchObject({ noun: 'knot', count: 1 });
    expect(editStatusText('en', { ...done, threadName: '310 Black' })).toBe('1 French knot made 310 Black');
    expect(tools.placePoint([1, 1], 'knot', 0)).toBeNull();
    tools.placePoint([1, 1], 'bead', 1);
    tools.placePoint(tools.snap(1.4, 1.6, true), 'bead', 1);
    expect(chart.points).toEqual([[1, 1, 1, 1], [1.5, 1.5, 1, 1]]);
    editor.undo();
    editor.undo();
    expect(chart.points).toEqual([[1, 1, 0, 0]]);
  });
});

describe('eraser, pick and replace', () => {
  // A square row of 310 with a 321 line along the top of square 1, a 699 knot at (3, 1), a 699
  // half stitch in square 2.
  const kinds = () => ({
    lines: [[1, 0, 2, 0, 1, 0, { k: 'line' }]],
    points: [[3, 1, 2, 0, { k: 'knot' }]],
    parts: [[2, 0, 1, 0, 2]],
  });

  it('the eraser takes the line, knot or bead nearest the pointer within half a square before squares', () => {
    const { chart, editor, tools } = setUp([[0, 0, _, 0]], kinds());
    const done = tools.eraseNearest(1.5, 0.4);
    expect(done).toMatchObject({ kind: 'erase', noun: 'backstitch', count: 1 });
    expect(editStatusText('en', { ...done, threadName: '' })).toBe('1 backstitch erased');
    expect(chart.lines).toEqual([]);
    expect([...chart.cells]).toEqual([0, 0, _, 0]);
    expect(tools.eraseNearest(1.5, 0.4)).toBeNull(); // nothing near: the eraser goes on to the square
    expect(tools.eraseNearest(2.7, 0.8)).toMatchObject({ noun: 'knot' });
    // The eraser's stroke over a bare square takes its part stitches, counted as stitches erased.
    editor.strokeStart(1, NO_STITCH);
    editor.strokeTo(2);
    expect(editor.strokeEnd()).toMatchObject({ count: 2, thread: NO_STITCH });
    expect(chart.parts).toEqual([]);
    expect([...chart.cells]).toEqual([0, _, _, 0]);
    editor.undo();
    editor.undo();
    editor.undo();
    expect(chart.lines).toEqual(kinds().lines);
    expect(chart.points).toEqual(kinds().points);
    expect(chart.parts).toEqual(kinds().parts);
  });

  it.each([
    ['a line near the pointer', [1.5, 0.2], 1],
    ['a knot near the pointer', [3.1, 0.9], 2],
    ['a part stitch', [2.5, 0.7], 2],
    ['a full stitch', [0.5, 0.6], 0],
  ])('pick takes the thread of %s', (_name, [x, y], thread) => {
    const { tools } = setUp([[0, 0, _, 0]], kinds());
    expect(tools.threadAt(x, y)).toBe(thread);
  });

  it('replace gives every kind of the thread under the pointer the new thread, kept as one step', () => {
    const { chart, editor, tools } = setUp([[2, 0, _, 2]], kinds());
    const before = stateOf(chart);
    const done = tools.replaceAt(2.5, 0.5, 0); // over the 699 half stitch
    expect(done).toMatchObject({ kind: 'replace', count: 4, thread: 0 });
    expect([...chart.cells]).toEqual([0, 0, _, 0]);
    expect(chart.parts[0][4]).toBe(0);
    expect(chart.points[0]).toEqual([3, 1, 0, 0, { k: 'knot' }]); // its opaque part stays
    expect(chart.lines[0][4]).toBe(1);
    expect(editor.kinds.countsOf(0)).toEqual(Int32Array.of(1, 0, 0, 0, 0, 0, 1, 0));
    expect(editor.kinds.uses(2)).toBe(false);
    editor.undo();
    expect(stateOf(chart)).toBe(before);
    editor.redo();
    expect(chart.points[0][2]).toBe(0);
    // A thread used only by a line is replaced from the line.
    expect(tools.replaceAt(1.5, 0.1, 2)).toMatchObject({ count: 1 });
    expect(tools.replaceAt(0.5, 0.5, 0)).toBeNull();
  });
});

describe('one history for every kind', () => {
  it('undo and redo walk back and forth through squares, lines, part stitches and points', () => {
    const { chart, editor, tools } = setUp(blank(4, 3, 0));
    const states = [stateOf(chart)];
    const edits = [
      () => tools.drawLine([0, 0], [4, 3], 1),
      () => editor.fill(0, 2),
      () => tools.placePart(1.5, 1.5, 'half', 1),
      () => {
        editor.strokeStart(5, 0);
        editor.strokeTo(7);
        return editor.strokeEnd();
      },
      () => tools.placePoint([2, 1], 'bead', 0),
      () => tools.eraseNearest(1, 0.8),
      () => tools.replaceAt(2, 1, 1),
    ];
    for (const edit of edits) {
      expect(edit()).not.toBeNull();
      states.push(stateOf(chart));
    }
    for (let i = states.length - 2; i >= 0; i--) {
      editor.undo();
      expect(stateOf(chart)).toBe(states[i]);
    }
    for (let i = 1; i < states.length; i++) {
      editor.redo();
      expect(stateOf(chart)).toBe(states[i]);
    }
    // Counts kept as edits went match counts made again from the chart.
    expect(editor.counts).toEqual(new ChartEditor(chart).counts);
    const fresh = new ChartEditor(chart).kinds;
    for (let i = 0; i < chart.palette.length; i++) expect(editor.kinds.countsOf(i)).toEqual(fresh.countsOf(i));
  });
});

describe('the document', () => {
  it('keeps each element’s opaque object, sends back what is drawn, and counts every kind per thread', () => {
    const doc = documentWith([[0, _]], {
      lines: [[0, 0, 1, 1, 1, 0, { k: { from: 'backstitch' } }], [1, 0, 2, 1, 1, 1]],
      points: [[2, 1, 1, 1, { k: { type: 'bead3mm' } }]],
      parts: [[1, 0, 4, 2, 2, { k: 'p' }]],
    });
    doc.Palette[1] = { ...doc.Palette[1], Strands: 2, LineStrands: 1, Keep: { bscolor: 'x' } };
    doc.Fabric = { Hex: '#ffeedd', Name: 'cloth', Kind: 'Aida', Count: 14, Keep: { a: 1 } };
    const chart = chartOf(doc);
    const editor = new ChartEditor(chart);
    const tools = new StitchTools(editor);
    tools.drawLine([0, 1], [2, 0], 0);
    tools.eraseNearest(1.5, 0.5); // the straight stitch
    const back = documentOf(chart);
    expect(back.Lines).toEqual([[0, 0, 1, 1, 1, 0, { k: { from: 'backstitch' } }], [0, 1, 2, 0, 0, 0]]);
    expect(back.Points).toEqual(doc.Points);
    expect(back.Parts).toEqual(doc.Parts);
    expect(back.Fabric).toEqual(doc.Fabric);
    expect(back.Palette[1]).toEqual(doc.Palette[1]);
    expect(back.Palette[0]).toEqual(doc.Palette[0]);

    const listed = listedThreads(chart, editor.counts, null, editor.kinds);
    expect(listed.map((t) => [t.ID, kindCountsText('en', t.count, t.kinds)])).toEqual([
      ['310', '1 stitch, 1 backstitch'],
      ['321', '1 backstitch, 1 bead'],
      ['699', '1 petite stitch'],
    ]);
    expect(kindCountsText('pt', 1063, Int32Array.of(0, 0, 0, 0, 1063, 0, 10, 0))).toBe('1.063 pontos, 1.063 pontos atrás, 10 nós');
    expect(kindCountsText('en', 0, Int32Array.of(0, 0, 0, 0, 1063, 0, 10, 0))).toBe('1,063 backstitches, 10 knots');
  });

  it('a chart without the other kinds sends the document it sent before', () => {
    const doc = { Width: 1, Height: 1, Palette: PALETTE(), Cells: [0] };
    expect(Object.keys(documentOf(chartOf(doc)))).toEqual(['Width', 'Height', 'Title', 'Designer', 'Copyright', 'Origin', 'Palette', 'Cells', 'Kept']);
  });
});

describe('what the keyboard square holds', () => {
  it.each([
    ['en', [0, 0], '310 Black; quarter stitch 699 Green; lines: backstitch 321 Red; knots and beads: knot 699 Green'],
    ['pt', [0, 0], '310 Black; quarto de ponto 699 Green; linhas: ponto atrás 321 Red; nós e miçangas: nó 699 Green'],
    ['en', [2, 1], 'bare'],
    ['en', [1, 0], 'lines: backstitch 321 Red; knots and beads: knot 699 Green'],
  ])('%s, square %j: %s', (language, [x, y], said) => {
    const { chart, tools } = setUp([[0, _, _], [_, _, _]], {
      parts: [[0, 0, 2, 3, 2]],
      lines: [[0, 0, 2, 0, 1, 0]],
      points: [[1, 1, 2, 0]],
    });
    const name = (i) => `${chart.palette[i].ID} ${chart.palette[i].Name}`;
    expect(underText(language, tools.under(y * chart.width + x), name)).toBe(said);
  });
});
