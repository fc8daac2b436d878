import { describe, expect, it } from 'vitest';
import { fileName, noticeText, reasonOf } from '../../src/texts/noticeText.js';
import { texts } from '../../src/texts/texts.js';

describe('notice texts', () => {
  it.each([
    ['image: unknown format', 'image: unknown format'],
    [new Error('bridge: no reply'), 'bridge: no reply'],
    [{ message: 42 }, '42'],
    [undefined, 'undefined'],
  ])('the reason of %j is %j', (failure, reason) => {
    expect(reasonOf(failure)).toBe(reason);
  });

  it.each([
    ['/home/ana/bordados/rosa.jpg', 'rosa.jpg'],
    ['rosa.jpg', 'rosa.jpg'],
    ['/tmp/dir/', 'dir'],
  ])('the file name of %j is %j', (path, name) => {
    expect(fileName(path)).toBe(name);
  });

  it('puts the step, a colon and the reason together, or "Saved" and the name', () => {
    const failed = { kind: 'error', key: 'noticeSaveFailed', detail: 'create /x/y.jpg: Not a directory' };
    expect(noticeText(texts.en, failed)).toBe('The chart could not be saved: create /x/y.jpg: Not a directory');
    expect(noticeText(texts.pt, { kind: 'saved', key: 'noticeSaved', detail: 'y.jpg' })).toBe('Salvo y.jpg');
  });
});
