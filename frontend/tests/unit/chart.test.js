import { describe, expect, it } from 'vitest';
import { chartHeightFor, MAX_SHOWN_STITCHES, tooLargeToShow } from '../../src/chart/chartLimit.js';
import { fitZoom, gridSide } from '../../src/chart/fitZoom.js';
import { scrollTarget } from '../../src/chart/scrollKeys.js';
import { compareCodes, inKeyOrder } from '../../src/chart/threadOrder.js';

describe('fit zoom', () => {
  it('measures a grid as the page draws it: squares, 1 px gaps, padding and border', () => {
    expect(gridSide(80, 10)).toBe(897);
    expect(gridSide(200, 4)).toBe(1017);
  });

  it.each([
    // columns, room, zoom
    [80, 715, 7], // 80 x 8 - 1 + 18 = 657 fits, at 8: 737 does not
    [80, 737, 8],
    [80, 736, 7],
    [10, 2000, 30], // never above the slider's top
    [200, 715, 4], // never below its bottom, even when the width cannot fit
    [120, 715, 4],
    [100, 715, 5],
  ])('%i columns in %i px: zoom %i', (columns, room, zoom) => {
    expect(fitZoom(columns, () => room)).toBe(zoom);
  });

  it('takes the room the box gives at each zoom (a scroll bar once the chart is taller)', () => {
    const room = (zoom) => (zoom >= 7 ? 715 - 15 : 715);
    expect(fitZoom(80, room)).toBe(7);
    expect(fitZoom(80, (zoom) => (zoom >= 7 ? 640 : 715))).toBe(6);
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

  it.each([
    [200, 1000, false],
    [200, 1001, true],
    [80, 8384, true],
    [10, 20000, false],
  ])('%i x %i too large to draw: %s', (width, height, refused) => {
    expect(tooLargeToShow(width, height)).toEqual(refused ? { width, height, limit: MAX_SHOWN_STITCHES } : null);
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
