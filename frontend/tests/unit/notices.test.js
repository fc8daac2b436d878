import { describe, expect, it } from 'vitest';
import { codeOf, fileName, noticeWords, reasonOf } from '../../src/texts/noticeText.js';
import { reasonKey } from '../../src/texts/reasons.js';
import { texts } from '../../src/texts/texts.js';
import { visibleText } from '../../src/texts/visibleText.js';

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
    [{ message: 'write /x: No space left on device', code: 'NoSpace' }, 'NoSpace'],
    [{ message: 'x', code: undefined }, ''],
    ['write /x: No space left on device', ''],
    [undefined, ''],
  ])('the code of %j is %j', (failure, code) => {
    expect(codeOf(failure)).toBe(code);
  });

  it.each([
    ['/home/ana/bordados/rosa.jpg', 'rosa.jpg'],
    ['rosa.jpg', 'rosa.jpg'],
    ['/tmp/dir/', 'dir'],
  ])('the file name of %j is %j', (path, name) => {
    expect(fileName(path)).toBe(name);
  });

  it('puts the step and the sentence together, the engine text apart, or "Saved" and the name', () => {
    const failed = { kind: 'error', key: 'noticeSaveFailed', detail: 'create /x/y.jpg: Not a directory', code: 'NotFound' };
    expect(noticeWords(texts.en, 'en', failed)).toEqual({
      text: 'The chart could not be saved. This file or folder does not exist.',
      detail: 'create /x/y.jpg: Not a directory',
    });
    const unknown = { kind: 'error', key: 'noticeReadFailed', detail: 'busy: no worker thread could be started' };
    expect(noticeWords(texts.pt, 'pt', unknown)).toEqual({
      text: 'Esta imagem não pôde ser lida.',
      detail: 'busy: no worker thread could be started',
    });
    expect(noticeWords(texts.pt, 'pt', { kind: 'saved', key: 'noticeSaved', detail: 'y.jpg' })).toEqual({
      text: 'Salvo',
      name: 'y.jpg',
      detail: '',
    });
  });

  it.each([
    ['en', 'A chart of 200 × 1,200 stitches is too large: a chart has at most 1,000 stitches a side, as its chart file does. Choose a smaller width.'],
    ['pt', 'Um gráfico de 200 × 1.200 pontos é grande demais: um gráfico tem no máximo 1.000 pontos de lado, como o seu arquivo. Escolha uma largura menor.'],
  ])('names the size and the limit of a chart too large to show (%s)', (lang, text) => {
    const notice = { kind: 'error', key: 'noticeChartTooLarge', detail: '', values: { width: 200, height: 1200, limit: 1000 } };
    expect(noticeWords(texts[lang], lang, notice)).toEqual({ text, detail: '' });
  });
});

// Every kind of failure a stitcher meets and the sentence she reads for it, chosen by the
// failure's code whatever its text says (the system's words may be in any language).
describe('reasons in the stitcher’s words', () => {
  const table = [
    ['NotAPicture', 'image: unknown format', 'reasonNotPicture'],
    ['Damaged', 'Premature end of JPEG file', 'reasonDamaged'],
    ['Damaged', 'IHDR: CRC error', 'reasonDamaged'],
    ['TooLarge', 'image: picture too large (30000 x 30000)', 'reasonTooLarge'],
    ['TooLarge', 'jpeg: image is too large to encode', 'reasonTooLarge'],
    ['NoPermission', 'open /home/ana/foto.jpg: Permissão negada', 'reasonNoPermission'],
    ['NotFound', 'open /proc/astro.jpg: Arquivo ou diretório inexistente', 'reasonNoFolder'],
    ['NoSpace', 'write /media/pen/x.pdf: No space left on device', 'reasonDiskFull'],
    ['Busy', 'open /dev/sr0: Device or resource busy', 'reasonBusy'],
    ['NotAChart', 'chart: line 3: unknown palette', 'reasonChartFile'],
    // No sentence of its own: the detail alone, whatever the text would suggest.
    ['Failed', 'open /home/ana/PNG fotos/x.jpg: Input/output error', ''],
    ['Cancelled', 'the window is closing', ''],
    ['BadArgument', 'error parsing arguments: expected 3 arguments', ''],
    ['', 'open /home/ana/foto.jpg: Permission denied', ''],
    ['toString', 'x', ''],
  ];
  it.each(table)('%j (%j) reads as %j', (code, message, key) => {
    expect(reasonKey(code)).toBe(key);
    const notice = { kind: 'error', key: 'noticeReadFailed', detail: message, code };
    const words = noticeWords(texts.en, 'en', notice);
    expect(words.text).toBe(key ? `${texts.en.noticeReadFailed}. ${texts.en[key]}` : `${texts.en.noticeReadFailed}.`);
    expect(words.detail).toBe(message);
  });

  it('each sentence is there in both languages and differs between them', () => {
    for (const key of new Set(table.map(([, , k]) => k).filter(Boolean))) {
      expect(texts.en[key], key).toMatch(/^[A-Z].*\.$/);
      expect(texts.pt[key], key).toMatch(/^[A-ZÀ-Ú].*\.$/);
      expect(texts.pt[key]).not.toBe(texts.en[key]);
    }
  });
});

describe('names as they are shown', () => {
  it.each([
    ['rosa.jpg', 'rosa.jpg'],
    ['invoice\u202egpj.pdf', 'invoice\\u202Egpj.pdf'],
    ['a\nb\tc\u0007', 'a\\u000Ab\\u0009c\\u0007'],
    ['zero\u200bwidth\u2066iso\u2069', 'zero\\u200Bwidth\\u2066iso\\u2069'],
    ['tag\u{E0041}', 'tag\\u{E0041}'],
    ['ação ⟶ 😀 עברית', 'ação ⟶ 😀 עברית'],
  ])('%j shows as %j', (name, shown) => {
    expect(visibleText(name)).toBe(shown);
  });
});
