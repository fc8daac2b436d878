import { describe, expect, it } from 'vitest';
import { contentSide, fitWhole, pointOf, squareAtPoint, zoomStep, zoomText } from '../../src/chart/chartGeometry.js';
import { chartHeightFor, textTooLong, tooLargeToShow } from '../../src/chart/chartLimit.js';
import { scrollTarget } from '../../src/chart/scrollKeys.js';
import { compareCodes, inKeyOrder } from '../../src/chart/threadOrder.js';

describe('where the squares lie, and the zooms', () => {
  it('measures the chart as the page always drew it from 4 px up: squares, 1 px gaps, frame', () => {
    expect(contentSide(80, 10)).toBe(897);
    expect(contentSide(200, 4)).toBe(1017);
    // Below 4 px the squares lie edge to edge, 1.25 × zoom each.
    expect(contentSide(1000, 0.4)).toBe(1000 * 0.5 + 18);
    expect(squareAtPoint({ width: 80, height: 60 }, 10, 9, 9)).toEqual({ col: 0, row: 0 });
    expect(squareAtPoint({ width: 80, height: 60 }, 10, 9 + 10, 9 + 21)).toEqual({ col: 0, row: 1 }); // a gap: the square before
    expect(squareAtPoint({ width: 80, height: 60 }, 10, 8, 9)).toBeNull();
    expect(squareAtPoint({ width: 80, height: 60 }, 10, 9 + 80 * 11, 9)).toBeNull();
    expect(pointOf(10, 1.5, 2)).toEqual({ x: 9 + 16.5, y: 9 + 22 });
  });

  it.each([
    // chart, room, zoom: the largest whole zoom from 4 to 60 at which both sides fit, or below 4
    // the exact one (to a hundredth) however large the chart
    [[80, 60], [715, 700], 7], // 80 × 8 - 1 + 18 = 657; at 8, 737
    [[80, 60], [737, 700], 8],
    [[80, 60], [2000, 600], 8], // the rows decide: 60 × 9 - 1 + 18 = 557
    [[10, 8], [2000, 2000], 60],
    [[200, 150], [715, 500], 2.57], // the rows: (500 - 18) / 187.5, floored
    [[1000, 1000], [700, 420], 0.32], // (420 - 18) / 1250, floored
  ])('%j in %j: zoom %d', ([width, height], [w, h], zoom) => {
    const chart = { width, height };
    const fitted = fitWhole(chart, { width: w, height: h });
    expect(fitted).toBe(zoom);
    expect(contentSide(width, fitted) <= w && contentSide(height, fitted) <= h).toBe(true);
  });

  it('steps in and out by about a fifth, whole from 4 px up, between the whole chart and 60 px', () => {
    const walk = (from, dir, floor, n) => {
      const seen = [from];
      for (let k = 0; k < n; k++) seen.push(zoomStep(seen.at(-1), dir, floor));
      return seen;
    };
    expect(walk(10, 1, 1, 10)).toEqual([10, 13, 16, 20, 25, 31, 39, 49, 60, 60, 60]);
    expect(walk(10, -1, 0.32, 12)).toEqual([10, 8, 6, 5, 4, 3.2, 2.56, 2.05, 1.64, 1.31, 1.05, 0.84, 0.67]);
    expect(walk(0.5, -1, 0.32, 4)).toEqual([0.5, 0.4, 0.32, 0.32, 0.32]);
    expect(walk(3.2, 1, 1, 2)).toEqual([3.2, 4, 5]);
    expect(zoomText(0.32)).toBe('0.32');
    expect(zoomText(2.56)).toBe('2.6');
    expect(zoomText(10)).toBe('10');
  });
});

describe('chart size the page draws', () => {
  it.each([
    // width, picture, height: the engine's rule (ratio first, then the product, truncated)
    [150, { width: 300, height: 110 }, 54],
    [80, { width: 10, height: 1048 }, 8384],
    [200, { width: 4000, height: 3000 }, 150],
  ])('width %i of %j gives %i rows', (width, picture, height) => {
    expect(chartHeightFor(width, picture)).toBe(height);
  });

  // The side is the one the native side tells; before it is told nothing is refused here.
  const told = { Side: 1000, TextBytes: 4096 };
  it.each([
    [200, 1000, told, false],
    [1000, 1000, told, false],
    [200, 1001, told, true],
    [1001, 1, told, true],
    [80, 8384, told, true],
    [300, 200, { Side: 250 }, true],
    [250, 250, { Side: 250 }, false],
    [80, 8384, null, false],
  ])('%i x %i within %j too large: %s', (width, height, limits, refused) => {
    expect(tooLargeToShow(width, height, limits)).toEqual(refused ? { width, height, limit: limits.Side } : null);
  });

  // Counted in the UTF-8 bytes the chart file writes, not in characters.
  it.each([
    ['a'.repeat(4096), null],
    ['a'.repeat(4097), { bytes: 4097, limit: 4096 }],
    ['ç'.repeat(2048), null],
    ['ç'.repeat(2049), { bytes: 4098, limit: 4096 }],
    ['🧵'.repeat(1024), null],
    ['🧵'.repeat(1025), { bytes: 4100, limit: 4096 }],
  ])('a text of %#: %j', (text, long) => {
    expect(textTooLong(text, told)).toEqual(long);
    expect(textTooLong(text, null)).toBeNull();
  });
});

describe('thread order of the key', () => {
  it('puts BLANC, ECRU, numbers by number, then other codes', () => {
    const codes = ['B5200', '310', 'ECRU', '3865', '01', '5200', 'BLANC', '2', '3865', 'E130', '10', '002'];
    const sorted = inKeyOrder(codes.map((ID) => ({ ID }))).map((t) => t.ID);
    expect(sorted).toEqual(['BLANC', 'ECRU', '01', '002', '2', '10', '310', '3865', '3865', '5200', 'B5200', 'E130']);
    expect(codes[0]).toBe('B5200'); // the chart's own list is left as it is
    expect(compareCodes('01', '1')).toBeLessThan(0);
  });
});

describe('keys that scroll the chart', () => {
  const box = { scrollLeft: 100, scrollTop: 200, clientHeight: 400, scrollWidth: 1017, scrollHeight: 3000 };
  it.each([
    ['ArrowLeft', false, { left: 60, top: 200 }],
    ['ArrowRight', false, { left: 140, top: 200 }],
    ['ArrowUp', false, { left: 100, top: 160 }],
    ['ArrowDown', false, { left: 100, top: 240 }],
    ['PageUp', false, { left: 100, top: -160 }],
    ['PageDown', false, { left: 100, top: 560 }],
    ['Home', false, { left: 100, top: 0 }],
    ['End', false, { left: 100, top: 3000 }],
    ['Home', true, { left: 0, top: 0 }],
    ['End', true, { left: 1017, top: 3000 }],
    ['a', false, null],
    ['Tab', false, null],
  ])('%s (Ctrl %s) scrolls to %j', (key, ctrl, to) => {
    expect(scrollTarget(key, ctrl, box)).toEqual(to);
  });
});
