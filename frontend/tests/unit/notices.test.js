import { describe, expect, it } from 'vitest';
import { fileName, noticeWords, reasonOf } from '../../src/texts/noticeText.js';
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
    ['/home/ana/bordados/rosa.jpg', 'rosa.jpg'],
    ['rosa.jpg', 'rosa.jpg'],
    ['/tmp/dir/', 'dir'],
  ])('the file name of %j is %j', (path, name) => {
    expect(fileName(path)).toBe(name);
  });

  it('puts the step and the sentence together, the engine text apart, or "Saved" and the name', () => {
    const failed = { kind: 'error', key: 'noticeSaveFailed', detail: 'create /x/y.jpg: Not a directory' };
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

// Every reason a stitcher meets, as the engine words it, and the sentence she reads instead.
describe('reasons in the stitcher’s words', () => {
  const table = [
    ['image: unknown format', 'reasonNotPicture'],
    ['not a PNG or JPEG picture', 'reasonNotPicture'],
    ['Not a PNG or JPEG picture', 'reasonNotPicture'],
    ['Premature end of JPEG file', 'reasonDamaged'],
    ['Corrupt JPEG data: bad Huffman code', 'reasonDamaged'],
    ['Not a JPEG file: starts with 0x89 0x50', 'reasonDamaged'],
    ['IHDR: CRC error', 'reasonDamaged'],
    ['IDAT: incorrect data check', 'reasonDamaged'],
    ['Invalid IHDR data', 'reasonDamaged'],
    ['Not enough image data', 'reasonDamaged'],
    ['bad adaptive filter value', 'reasonDamaged'],
    ['image: PNG image data not found', 'reasonDamaged'],
    ['image: PNG has no image data in its first 64 MB', 'reasonDamaged'],
    ['image: the file holds far more data than a 10 x 10 picture needs', 'reasonDamaged'],
    ['image: picture has no pixels (0 x 10)', 'reasonDamaged'],
    ['image: picture too large (30000 x 30000)', 'reasonTooLarge'],
    ['image: JPEG is too costly to decode (9000 x 9000, 40 scans)', 'reasonTooLarge'],
    ['image: the chart would have more than 4194304 stitches', 'reasonTooLarge'],
    ['read /home/ana/big.png: larger than the 256 MB a picture may have', 'reasonTooLarge'],
    ['jpeg: image is too large to encode', 'reasonTooLarge'],
    ['open /home/ana/foto.jpg: Permission denied', 'reasonNoPermission'],
    ['create /root/x.jpg: Permission denied', 'reasonNoPermission'],
    ['open /proc/astro.jpg: No such file or directory', 'reasonNoFolder'],
    ['open /home/ana/a.png/b.jpg: Not a directory', 'reasonNoFolder'],
    ['write /media/pen/x.pdf: No space left on device', 'reasonDiskFull'],
    ['open /dev/sr0: Device or resource busy', 'reasonBusy'],
    ['open /home/ana/prog: Text file busy', 'reasonBusy'],
    ['chart: the file is not an OXS chart', 'reasonChartFile'],
    ['chart: line 3: unknown palette', 'reasonChartFile'],
    // Not listed: the detail alone. A path that names a format does not make a damaged picture.
    ['busy: no worker thread could be started', ''],
    ['pdf: out of memory', ''],
    ['open /home/ana/PNG fotos/x.jpg: Input/output error', ''],
    ['rename /home/ana/JPEG.jpg: Cross-device link', ''],
    ['jpeg: image has no pixels', ''],
    ['', ''],
  ];
  it.each(table)('%j reads as %j', (reason, key) => {
    expect(reasonKey(reason)).toBe(key);
  });

  it('each sentence is there in both languages and differs between them', () => {
    for (const key of new Set(table.map(([, k]) => k).filter(Boolean))) {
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
