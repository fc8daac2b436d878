import { describe, expect, it } from 'vitest';
import { searchThreads } from '../../src/chart/threadSearch.js';

const range = [
  ['3865', 'Winter White'],
  ['310', 'Black'],
  ['BLANC', 'White'],
  ['311', 'Dark Navy Blue'],
  ['1', 'White Tin'],
  ['322', 'Dark Baby Blue'],
  ['10', 'Very Light Tawny'],
  ['334', 'Medium Baby Blue'],
  ['ECRU', 'Ecru'],
  ['3325', 'Baby Blue'],
  ['413', 'Dark Pewter Gray'],
].map(([ID, Name]) => ({ ID, Name, Hex: '#000000', R: 0, G: 0, B: 0 }));

describe('finding a thread of the whole range', () => {
  it.each([
    ['', ['BLANC', 'ECRU', '1', '10', '310', '311', '322', '334', '413', '3325', '3865']],
    ['   ', ['BLANC', 'ECRU', '1', '10', '310', '311', '322', '334', '413', '3325', '3865']],
    // A code: the thread of that code first, then the codes it starts, then names holding it.
    ['1', ['1', '10']],
    ['31', ['310', '311']],
    ['33', ['334', '3325']],
    ['413', ['413']],
    ['DMC 413', ['413']],
    ['dmc   310', ['310']],
    // Part of a name, in any case; every word must match.
    ['blue', ['311', '322', '334', '3325']],
    ['dark blue', ['311', '322']],
    ['WHITE', ['BLANC', '1', '3865']],
    ['whi', ['BLANC', '1', '3865']],
    ['ecru', ['ECRU']],
    // A code's start before names that hold the same letters.
    ['b', ['BLANC', '310', '311', '322', '334', '3325']],
    ['3 baby', ['322', '334', '3325']],
    ['xyz', []],
    ['310 blue', []],
  ])('%j finds %j', (query, ids) => {
    expect(searchThreads(range, query).map((t) => t.ID)).toEqual(ids);
  });

  it('leaves the range as it was and answers the threads themselves', () => {
    const before = range.map((t) => t.ID);
    const [found] = searchThreads(range, '413');
    expect(found).toBe(range[10]);
    expect(range.map((t) => t.ID)).toEqual(before);
  });
});
