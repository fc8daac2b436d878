import { describe, expect, it } from 'vitest';
import { editStatusText, languageFor, otherLanguage, texts } from '../../src/texts/texts.js';

describe('text table', () => {
  it('has the same keys in both languages and no empty text', () => {
    expect(Object.keys(texts.pt).sort()).toEqual(Object.keys(texts.en).sort());
    expect(Object.keys(texts.en)).toHaveLength(226);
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
    ['pt', 'savePdf', 'Salvar PDF'],
    ['en', 'savePdf', 'Save PDF'],
    ['pt', 'styleColor', 'Cores + símbolos'],
    ['en', 'styleColor', 'Colour + symbols'],
    ['pt', 'styleBw', 'Só símbolos (P&B)'],
    ['en', 'styleBw', 'Symbols only (B&W)'],
    ['en', 'noticeReadFailed', 'This picture could not be read'],
    ['pt', 'noticeSaved', 'Salvo'],
    ['pt', 'threadsLabel', 'Linhas:'],
    ['pt', 'threadsBasic', 'Básicas 40'],
    ['pt', 'threadsFull', 'DMC completa'],
    ['pt', 'cleanupStitches', 'Limpar pontos isolados'],
    ['en', 'threadsLabel', 'Threads:'],
    ['en', 'threadsBasic', 'Basic 40'],
    ['en', 'threadsFull', 'Full DMC'],
    ['en', 'cleanupStitches', 'Clean up single stitches'],
    ['en', 'reasonNotPicture', 'This file is not a PNG or JPEG picture.'],
    ['pt', 'reasonNotPicture', 'Este arquivo não é uma imagem PNG ou JPEG.'],
    ['en', 'reasonChartFile', 'This chart file cannot be read.'],
    ['pt', 'reasonChartFile', 'Este arquivo de gráfico não pode ser lido.'],
    ['en', 'paperLabel', 'Paper'],
    ['pt', 'paperLabel', 'Papel'],
    ['en', 'styleLabel', 'PDF style'],
    ['pt', 'styleLabel', 'Estilo do PDF'],
    ['en', 'switchLanguage', 'Switch to Portuguese'],
    ['pt', 'switchLanguage', 'Mudar para inglês'],
    ['en', 'close', 'Close'],
    ['pt', 'close', 'Fechar'],
    ['en', 'fit', 'Fit'],
    ['pt', 'fit', 'Ajustar'],
    ['en', 'openChart', 'Open Chart'],
    ['pt', 'openChart', 'Abrir Gráfico'],
    ['en', 'saveChart', 'Save Chart'],
    ['pt', 'saveChart', 'Salvar Gráfico'],
    ['en', 'detailsBtn', 'Details'],
    ['pt', 'detailsBtn', 'Detalhes'],
    ['en', 'toolPencil', 'Pencil'],
    ['pt', 'toolPencil', 'Lápis'],
    ['en', 'toolFill', 'Fill'],
    ['pt', 'toolFill', 'Preencher'],
    ['en', 'toolReplace', 'Replace'],
    ['pt', 'toolReplace', 'Substituir'],
    ['en', 'toolEraser', 'Eraser'],
    ['pt', 'toolEraser', 'Borracha'],
    ['en', 'toolEraseArea', 'Erase area'],
    ['pt', 'toolEraseArea', 'Apagar área'],
    ['en', 'toolPick', 'Pick'],
    ['pt', 'toolPick', 'Conta-gotas'],
    ['en', 'toolUndo', 'Undo'],
    ['pt', 'toolUndo', 'Desfazer'],
    ['en', 'toolRedo', 'Redo'],
    ['pt', 'toolRedo', 'Refazer'],
    ['en', 'replaceEdited', 'Replace your edited chart?'],
    ['pt', 'replaceEdited', 'Substituir o gráfico editado?'],
    ['en', 'answerSave', 'Save'],
    ['pt', 'answerSave', 'Salvar'],
    ['en', 'answerDiscard', 'Discard'],
    ['pt', 'answerDiscard', 'Descartar'],
    ['en', 'answerCancel', 'Cancel'],
    ['pt', 'answerCancel', 'Cancelar'],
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

describe('what an edit did', () => {
  it.each([
    ['en', { kind: 'paint', count: 12, threadName: '310 Black' }, '12 stitches painted 310 Black'],
    ['pt', { kind: 'paint', count: 12, threadName: '310 Black' }, '12 pontos pintados 310 Black'],
    ['en', { kind: 'fill', count: 1, threadName: '' }, '1 stitch erased'],
    ['pt', { kind: 'fill', count: 30000, threadName: '' }, '30.000 pontos apagados'],
    ['en', { kind: 'replace', count: 40, threadName: '321 Red', undone: true }, 'Undone: 40 stitches replaced by 321 Red'],
    ['pt', { kind: 'fill', count: 2, threadName: '699 Green', redone: true }, 'Refeito: 2 pontos preenchidos com 699 Green'],
    ['en', { kind: 'pick', threadName: '310 Black' }, 'Chosen thread: 310 Black'],
  ])('%s: %j reads %j', (lang, status, text) => {
    expect(editStatusText(lang, status)).toBe(text);
  });
});
