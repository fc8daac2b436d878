import { describe, expect, it } from 'vitest';
import { cellSize } from '../../src/chart/cellSize.js';
import { DONATE_URL, PRIVACY_URL, PROJECT_URL } from '../../src/bridge/links.js';

describe('cell size of the exported chart', () => {
  const chart = (width, height) => ({ width, height });
  it.each([
    ['A4', 80, 60, 10, 43],
    ['A4', 80, 80, 10, 31],
    ['A4', 80, 100, 10, 31],
    ['A3', 80, 60, 10, 62],
    ['A3', 80, 100, 10, 43],
    ['SCREEN', 80, 60, 10, 20],
    ['SCREEN', 80, 60, 4, 8],
    ['A4', 200, 150, 10, 17],
    ['A4', 1000, 10, 10, 5], // 3 px would be unreadable: never below 5
    ['A3', 1000, 1000, 10, 5],
    ['SCREEN', 80, 60, 2, 5],
  ])('%s with %ix%i at zoom %i gives %i', (paper, w, h, zoom, size) => {
    expect(cellSize(paper, chart(w, h), zoom)).toBe(size);
  });
});

describe('addresses', () => {
  it('privacy is the project page with #privacy, all https', () => {
    expect(PRIVACY_URL).toBe(`${PROJECT_URL}#privacy`);
    for (const url of [PROJECT_URL, PRIVACY_URL, DONATE_URL]) expect(url).toMatch(/^https:\/\//);
  });
});
