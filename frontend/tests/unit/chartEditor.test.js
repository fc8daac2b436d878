import { describe, expect, it } from 'vitest';
import { NO_STITCH } from '../../src/chart/chartDocument.js';
import { ChartEditor, MAX_STEPS, connectedArea, lineBetween } from '../../src/chart/chartEditor.js';

const _ = NO_STITCH;
const entry = (ID) => ({ ID, Name: `N${ID}`, Hex: '#000000', R: 0, G: 0, B: 0, Brand: 'DMC' });

// A chart from rows of palette indices (_ for bare squares) over threads 310, 321, 699.
function chartOf(rows, palette = [entry('310'), entry('321'), entry('699')]) {
  return { width: rows[0].length, height: rows.length, palette, cells: Int32Array.from(rows.flat()) };
}
const rowsOf = (chart) =>
  Array.from({ length: chart.height }, (_r, y) => [...chart.cells.slice(y * chart.width, (y + 1) * chart.width)]);
const at = (chart, x, y) => y * chart.width + x;

describe('pencil and eraser', () => {
  it('a drag is one step that paints every square between the pointer’s positions, with no gap', () => {
    const chart = chartOf(Array.from({ length: 5 }, () => [0, 0, 0, 0, 0, 0, 0, 0]));
    const ed = new ChartEditor(chart);
    ed.strokeStart(at(chart, 0, 0), 1);
    ed.strokeTo(at(chart, 7, 3)); // a fast pointer: one event far away
    ed.strokeTo(at(chart, 7, 4));
    expect(ed.edited).toBe(true);
    const done = ed.strokeEnd();
    expect(done.count).toBe(9);
    expect(rowsOf(chart)).toEqual([
      [1, 1, 0, 0, 0, 0, 0, 0],
      [0, 0, 1, 1, 0, 0, 0, 0],
      [0, 0, 0, 0, 1, 1, 0, 0],
      [0, 0, 0, 0, 0, 0, 1, 1],
      [0, 0, 0, 0, 0, 0, 0, 1],
    ]);
    expect(ed.counts).toEqual([31, 9, 0]);
    expect(ed.done).toHaveLength(1);
    ed.undo();
    expect(ed.counts).toEqual([40, 0, 0]);
    expect(chart.cells.every((c) => c === 0)).toBe(true);
  });

  it.each([
    // from, to (x, y) on a 6-wide grid, the squares in order
    [[0, 0], [0, 0], [[0, 0]]],
    [[5, 0], [0, 0], [[5, 0], [4, 0], [3, 0], [2, 0], [1, 0], [0, 0]]],
    [[0, 0], [2, 2], [[0, 0], [1, 1], [2, 2]]],
    [[1, 3], [2, 0], [[1, 3], [1, 2], [2, 1], [2, 0]]],
  ])('the line from %j to %j goes through %j', (from, to, squares) => {
    const line = lineBetween(from[1] * 6 + from[0], to[1] * 6 + to[0], 6);
    expect(line.map((i) => [i % 6, Math.floor(i / 6)])).toEqual(squares);
  });

  it('a stroke over its own thread, or painted back, keeps no step; the eraser leaves bare fabric', () => {
    const chart = chartOf([[0, 0, 1]]);
    const ed = new ChartEditor(chart);
    ed.strokeStart(0, 0);
    ed.strokeTo(1);
    expect(ed.strokeEnd()).toBeNull();
    expect(ed.edited).toBe(false);
    ed.strokeStart(1, NO_STITCH);
    ed.strokeTo(2);
    expect(ed.strokeEnd()).toMatchObject({ count: 2, thread: NO_STITCH });
    expect([...chart.cells]).toEqual([0, _, _]);
    expect(ed.counts).toEqual([1, 0, 0]);
  });

  it('a thread new to the chart joins the palette with its first stitch and leaves it on undo', () => {
    const chart = chartOf([[0, 0]]);
    const ed = new ChartEditor(chart);
    const blanc = entry('BLANC');
    ed.strokeStart(1, blanc);
    expect(ed.strokeEnd()).toMatchObject({ count: 1, thread: 3 });
    expect(chart.palette.map((e) => e.ID)).toEqual(['310', '321', '699', 'BLANC']);
    expect(ed.counts).toEqual([1, 0, 0, 1]);
    // The same thread again is the palette's, not a second entry.
    ed.fill(0, entry('BLANC'));
    expect(chart.palette).toHaveLength(4);
    expect(ed.counts).toEqual([0, 0, 0, 2]);
    ed.undo();
    ed.undo();
    expect(chart.palette).toHaveLength(3);
    expect(ed.counts).toEqual([2, 0, 0]);
    ed.redo();
    expect(chart.palette[3]).toBe(blanc);
    expect([...chart.cells]).toEqual([0, 3]);
    // A stroke still running when undo is pressed ends as a step first, and is what is undone.
    ed.strokeStart(0, entry('3865'));
    ed.undo();
    expect(chart.palette).toHaveLength(4);
    expect([...chart.cells]).toEqual([0, 3]);
  });
});

describe('fill, erase area and replace', () => {
  // A ring of 321 around a hole of bare fabric, in a field of 310; a second 321 elsewhere.
  const ringRows = () => [
    [0, 0, 0, 0, 0, 1],
    [0, 1, 1, 1, 0, 0],
    [0, 1, _, 1, 0, 0],
    [0, 1, 1, 1, 0, 0],
    [0, 0, 0, 0, 0, 0],
  ];

  it.each([
    ['the field from a corner reaches every edge and goes around the ring', [0, 0], 2, 20, [
      [2, 2, 2, 2, 2, 1],
      [2, 1, 1, 1, 2, 2],
      [2, 1, _, 1, 2, 2],
      [2, 1, 1, 1, 2, 2],
      [2, 2, 2, 2, 2, 2],
    ]],
    ['the ring keeps its hole and leaves the corner square that only touches it diagonally', [1, 1], 2, 8, [
      [0, 0, 0, 0, 0, 1],
      [0, 2, 2, 2, 0, 0],
      [0, 2, _, 2, 0, 0],
      [0, 2, 2, 2, 0, 0],
      [0, 0, 0, 0, 0, 0],
    ]],
    ['the hole alone', [2, 2], 0, 1, [
      [0, 0, 0, 0, 0, 1],
      [0, 1, 1, 1, 0, 0],
      [0, 1, 0, 1, 0, 0],
      [0, 1, 1, 1, 0, 0],
      [0, 0, 0, 0, 0, 0],
    ]],
    ['erase area: one click removes the background', [5, 4], _, 20, [
      [_, _, _, _, _, 1],
      [_, 1, 1, 1, _, _],
      [_, 1, _, 1, _, _],
      [_, 1, 1, 1, _, _],
      [_, _, _, _, _, _],
    ]],
  ])('fill: %s', (_name, [x, y], thread, count, rows) => {
    const chart = chartOf(ringRows());
    const ed = new ChartEditor(chart);
    expect(ed.fill(at(chart, x, y), thread).count).toBe(count);
    expect(rowsOf(chart)).toEqual(rows);
    ed.undo();
    expect(rowsOf(chart)).toEqual(ringRows());
    expect(ed.counts).toEqual([20, 9, 0]);
  });

  it('fill or replace with the square’s own thread keeps no step', () => {
    const chart = chartOf(ringRows());
    const ed = new ChartEditor(chart);
    expect(ed.fill(0, 0)).toBeNull();
    expect(ed.replace(at(chart, 1, 1), 1)).toBeNull();
    expect(ed.fill(at(chart, 2, 2), NO_STITCH)).toBeNull();
    expect(ed.canUndo).toBe(false);
    expect(ed.edited).toBe(false);
  });

  it('replace changes every square of the thread, connected or not, as one step', () => {
    const chart = chartOf(ringRows());
    const ed = new ChartEditor(chart);
    expect(ed.replace(at(chart, 1, 1), 0)).toMatchObject({ kind: 'replace', count: 9, thread: 0 });
    expect(ed.counts).toEqual([29, 0, 0]);
    expect(ed.pick(at(chart, 5, 0))).toBe(0);
    expect(ed.pick(at(chart, 2, 2))).toBe(NO_STITCH);
  });

  it('connects through edges only, across a whole chart', () => {
    const chart = chartOf([
      [0, 1, 0],
      [1, 0, 1],
      [0, 1, 0],
    ]);
    expect([...connectedArea(chart, 4)]).toEqual([4]);
    const big = { width: 300, height: 200, cells: new Int32Array(60000) };
    expect(connectedArea(big, 59999)).toHaveLength(60000);
  });
});

describe('undo and redo', () => {
  it('go back and forth across mixed steps, the counts following; a new step drops what was undone', () => {
    const chart = chartOf([[0, 0, 0, 1]]);
    const ed = new ChartEditor(chart);
    const states = [[...chart.cells]];
    const counts = [[...ed.counts]];
    const record = () => {
      states.push([...chart.cells]);
      counts.push([...ed.counts]);
    };
    ed.strokeStart(0, 2);
    ed.strokeEnd();
    record();
    ed.fill(1, 1);
    record();
    ed.replace(3, NO_STITCH);
    record();
    ed.fill(0, NO_STITCH);
    record();
    expect(states.at(-1)).toEqual([_, _, _, _]);
    for (let i = states.length - 2; i >= 0; i--) {
      expect(ed.undo()).not.toBeNull();
      expect([...chart.cells]).toEqual(states[i]);
      expect(ed.counts).toEqual(counts[i]);
    }
    expect(ed.undo()).toBeNull();
    expect(ed.edited).toBe(false);
    for (let i = 1; i < states.length; i++) {
      expect(ed.redo().changed.length).toBeGreaterThan(0);
      expect([...chart.cells]).toEqual(states[i]);
      expect(ed.counts).toEqual(counts[i]);
    }
    expect(ed.redo()).toBeNull();
    ed.undo();
    ed.fill(0, 1);
    expect(ed.canRedo).toBe(false);
  });

  it(`keeps at least 200 steps (${MAX_STEPS}), as changes, and knows whether the chart is as saved`, () => {
    const chart = chartOf([Array(300).fill(0)]);
    const ed = new ChartEditor(chart);
    for (let i = 0; i < 300; i++) ed.fill(0, i % 2 === 0 ? 1 : 0);
    expect(ed.done).toHaveLength(MAX_STEPS);
    expect(MAX_STEPS).toBeGreaterThanOrEqual(200);
    // A fill keeps its squares and the one thread they held, not a copy of the chart.
    expect(ed.done[0].before).toBeTypeOf('number');
    let undone = 0;
    while (ed.undo()) undone++;
    expect(undone).toBe(MAX_STEPS);
    expect(ed.edited).toBe(true); // the chart as opened is beyond the oldest step kept
    ed.markSaved();
    expect(ed.edited).toBe(false);
    ed.redo();
    expect(ed.edited).toBe(true);
    ed.undo();
    expect(ed.edited).toBe(false);
    ed.redo();
    ed.undo();
    ed.fill(0, 2); // the saved chart cannot come back by redo now
    ed.undo();
    expect(ed.edited).toBe(false);
  });
});

describe('a thread from the whole range', () => {
  const blend = { ...entry('310'), Blend: entry('413'), MixHex: '#2a2a2c' };

  it('joins the palette once with its first stitch; the same thread again is the entry it has', () => {
    const chart = chartOf([[0, 0, 0], [0, 1, 1]], [entry('310'), blend]);
    const ed = new ChartEditor(chart);
    // 413 alone is not the blend that starts with 310, nor 310 the blend.
    ed.strokeStart(at(chart, 0, 0), entry('413'));
    ed.strokeEnd();
    expect(chart.palette.map((e) => e.ID)).toEqual(['310', '310', '413']);
    ed.strokeStart(at(chart, 1, 0), entry('413'));
    ed.strokeEnd();
    ed.fill(at(chart, 2, 0), { ...entry('310') });
    ed.replace(at(chart, 1, 1), { ...blend });
    expect(chart.palette).toHaveLength(3);
    expect(rowsOf(chart)).toEqual([[2, 2, 0], [0, 1, 1]]);
    expect(ed.counts).toEqual([2, 2, 2]);
    // Fill and replace with the thread a square has already were no steps. Undoing back to
    // before its first stitch takes it out of the palette again.
    expect(ed.done).toHaveLength(2);
    ed.undo();
    expect(chart.palette).toHaveLength(3);
    ed.undo();
    expect(chart.palette.map((e) => e.ID)).toEqual(['310', '310']);
    expect(ed.counts).toEqual([4, 2]);
    ed.redo();
    expect(chart.palette.map((e) => e.ID)).toEqual(['310', '310', '413']);
    expect(rowsOf(chart)).toEqual([[2, 0, 0], [0, 1, 1]]);
  });
});

describe('the editor as the screen’s store', () => {
  it('gives a new snapshot for each change a listener hears, and tells every square changed once', () => {
    const chart = chartOf([
      [0, 0, 1],
      [0, 2, 1],
    ]);
    const ed = new ChartEditor(chart);
    const heard = [];
    const cells = [];
    const stop = ed.subscribe(() => heard.push(ed.getSnapshot()));
    ed.onCells((indices) => cells.push([...indices]));
    const first = ed.getSnapshot();
    expect(ed.getSnapshot()).toBe(first); // unchanged: the same object
    expect(first).toMatchObject({ canUndo: false, canRedo: false, edited: false, steps: 0 });
    expect([...first.counts]).toEqual([3, 2, 1]);

    ed.strokeStart(0, 2); // heard: the chart is being edited
    ed.strokeTo(1); // not heard by the store; its square is told
    ed.strokeEnd();
    expect(heard).toHaveLength(2);
    expect(heard[0].edited).toBe(true);
    expect(heard[0].steps).toBe(0);
    expect(heard[1]).toMatchObject({ canUndo: true, edited: true, steps: 1 });
    expect([...heard[1].counts]).toEqual([1, 2, 3]);
    expect([...first.counts]).toEqual([3, 2, 1]); // a snapshot never changes
    ed.fill(2, 0);
    ed.undo();
    ed.redo();
    ed.markSaved();
    expect(heard.map((s) => s.steps)).toEqual([0, 1, 2, 1, 2, 2]);
    expect(heard.at(-1).edited).toBe(false);
    expect(cells).toEqual([[0], [1], [2, 5], [2, 5], [2, 5]]);
    expect(ed.fill(0, 2)).toBeNull(); // nothing changes: nothing heard
    expect(heard).toHaveLength(6);
    stop();
    ed.undo();
    expect(heard).toHaveLength(6);
  });
});
