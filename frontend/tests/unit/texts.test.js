import { describe, expect, it } from 'vitest';
import { languageFor, otherLanguage, texts } from '../../src/texts.js';
import { cellSize } from '../../src/cellSize.js';
import { DONATE_URL, PRIVACY_URL, PROJECT_URL } from '../../src/links.js';

describe('text table', () => {
  it('has the same keys in both languages and no empty text', () => {
    expect(Object.keys(texts.pt).sort()).toEqual(Object.keys(texts.en).sort());
    expect(Object.keys(texts.en)).toHaveLength(36);
    for (const lang of ['pt', 'en'])
      for (const [key, text] of Object.entries(texts[lang])) expect(text, `${lang}.${key}`).toMatch(/\S/);
  });

  it.each([
    ['pt', 'aboutTitle', '🧵 Tramelia — Como Usar'],
    ['en', 'aboutBtn', 'ℹ️ About Tramelia'],
    ['pt', 'instr3Desc', '— Limite o número de cores de linha a usar. Recomendado: 10–30 para iniciantes.'],
    ['en', 'instr3Desc', '— Limit the number of thread colors to use. Recommended: 10–30 for beginners.'],
    ['pt', 'saving', 'Salvando...'],
    ['en', 'labelCrossStitch', '🧵 CROSS STITCH'],
    ['pt', 'labelOriginal', '📷 ORIGINAL'],
    ['en', 'labelOriginal', '📷 ORIGINAL'],
    ['pt', 'github', 'GitHub'],
    ['en', 'github', 'GitHub'],
    ['pt', 'donate', 'Apoiar Projeto'],
    ['en', 'paperA4', 'A4 Paper (300 DPI)'],
  ])('%s.%s is exactly %j', (lang, key, text) => {
    expect(texts[lang][key]).toBe(text);
  });
});

describe('language rule', () => {
  it.each([
    ['pt-BR', 'pt'],
    ['pt-PT', 'pt'],
    ['pt', 'pt'],
    ['en-US', 'en'],
    ['es-ES', 'en'],
    ['fr-FR', 'en'],
    ['PT-BR', 'en'],
    ['', 'en'],
    [undefined, 'en'],
  ])('%j gives %s', (tag, lang) => {
    expect(languageFor(tag)).toBe(lang);
  });

  it('toggles between the two languages', () => {
    expect(otherLanguage('pt')).toBe('en');
    expect(otherLanguage(otherLanguage('pt'))).toBe('pt');
  });
});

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
