import React from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import MainScreen from '../../src/components/MainScreen.jsx';
import { SAVED_NOTICE_MS } from '../../src/hooks/useNotices.js';
import { pixelAt } from './fakeCanvas.js';
import { CHART_LIMITS, documentOf, installHost, makeChart } from './fakeHost.js';

const PATH = '/home/ana/rosa.png';
// The plain operations' choices, sent with every conversion and save.
const BASIC = { threads: 'basic', match: 'rgb', cleanup: false };
const URL_ = 'data:image/png;base64,AAAA';

let fake;
let logged;
// jsdom lays nothing out: the chart's box is given the inside of a box on a 1280 × 800 window.
const BOX = { width: 800, height: 600 };
beforeEach(() => {
  vi.useFakeTimers();
  fake = installHost();
  logged = vi.spyOn(console, 'error').mockImplementation(() => {});
  const inside = (side) =>
    function size() {
      return this.dataset?.testid === 'chart-preview' ? BOX[side] : 0;
    };
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockImplementation(inside('width'));
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(inside('height'));
});
afterEach(() => vi.useRealTimers());

const flush = () => act(async () => {});
const settle = async (call, how, value) => {
  await act(async () => call[how](value));
};
const wait = (ms) => act(async () => vi.advanceTimersByTime(ms));

function renderScreen(language = 'en', limits = CHART_LIMITS) {
  return render(<MainScreen initialLanguage={language} limits={limits} />);
}

const slider = (name) => screen.getByRole('slider', { name });
// The control whose tooltip says `tip`.
const byTip = (tip) => {
  const found = [...document.querySelectorAll('[data-tip]')].filter((el) => el.getAttribute('data-tip') === tip);
  if (found.length !== 1) throw new Error(`${found.length} controls with the tooltip ${tip}`);
  return found[0];
};
const move = (name, value) => fireEvent.change(slider(name), { target: { value: String(value) } });

// Opens PATH through the button; leaves its first conversion pending.
async function openPhoto(path = PATH) {
  fireEvent.click(screen.getByRole('button', { name: /Open Photo|Change Photo|Abrir Foto|Trocar Foto/ }));
  await settle(fake.next('PickFile'), 'resolve', path);
  await settle(fake.next('GetImageBase64'), 'resolve', URL_);
}

const paperSelector = () => screen.getByRole('combobox', { name: /^(Paper|Papel)$/ });
const styleSelector = () => screen.getByRole('combobox', { name: /^(PDF style|Estilo do PDF)$/ });

// The chart on screen: its canvas, its size as its name says it ("16 × 12"), and the colour its
// square at column c, row r (from 0) shows at the start zoom of 10 (squares of 10 px, 1 px
// apart, inside 9 px of frame), or null when no chart shows.
const chartCanvas = () => screen.queryByTestId('chart-canvas');
const chartSize = () => /(\d+) × (\d+)/.exec(chartCanvas()?.getAttribute('aria-label') ?? '')?.slice(1).join(' × ') ?? null;
const shownColour = (c, r) => pixelAt(chartCanvas(), 9 + c * 11 + 5, 9 + r * 11 + 5);
const busy = () => {
  const mark = screen.getByTestId('busy');
  return { shown: mark.classList.contains('is-busy'), text: mark.textContent };
};
const photoShown = () => screen.queryByRole('img', { name: 'Original' })?.getAttribute('src') ?? null;
// A notice as the stitcher reads it: its sentence, and the engine's text on a line of its own.
const noticeLines = (id) =>
  [...screen.getByTestId(id).querySelectorAll('.notice')].map((n) =>
    [...n.querySelectorAll('.notice-text, .notice-detail')].map((p) => p.textContent).join('\n'),
  );
const failedNotices = () => noticeLines('notices-failed');
const doneNotices = () => noticeLines('notices-done');

describe('opening a photo', () => {
  it('shows the photo, the paper selector and save, and converts at once with 80 and 24', async () => {
    renderScreen();
    expect(screen.getByText('No image')).toBeTruthy();
    expect(screen.getByText('Waiting for image')).toBeTruthy();
    expect(screen.queryByRole('combobox')).toBeNull();
    await openPhoto();
    expect(fake.host.App.GetImageBase64).toHaveBeenCalledWith(PATH);
    expect(screen.getByRole('img', { name: 'Original' }).getAttribute('src')).toBe(URL_);
    expect(fake.args('ProcessChart')).toEqual([[PATH, 80, 24, BASIC]]);
    expect(screen.getByText('Processing...')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Change Photo' })).toBeTruthy();
    expect(paperSelector().value).toBe('A4');
    expect(paperSelector().selectedOptions[0].textContent).toBe('A4 Paper (300 DPI)');
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(20, 15));
    expect(screen.queryByText('Processing...')).toBeNull();
    expect(chartSize()).toBe('20 × 15');
  });

  it('changes nothing when the dialog is cancelled', async () => {
    renderScreen();
    fireEvent.click(screen.getByRole('button', { name: 'Open Photo' }));
    await settle(fake.next('PickFile'), 'resolve', '');
    await wait(1000);
    expect(screen.getByRole('button', { name: 'Open Photo' })).toBeTruthy();
    expect(fake.count('GetImageBase64') + fake.count('ProcessChart')).toBe(0);
    expect(screen.queryByRole('combobox')).toBeNull();
  });

  it('keeps the first chart, under the busy mark only, until the second photo is converted', async () => {
    renderScreen();
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(16, 12));
    await openPhoto('/home/ana/outra.jpg');
    expect(fake.args('ProcessChart')[1]).toEqual(['/home/ana/outra.jpg', 80, 24, BASIC]);
    expect(within(screen.getByTestId('chart-preview')).queryByText('Processing...')).toBeNull();
    expect(busy()).toEqual({ shown: true, text: 'Processing...' });
    expect(chartSize()).toMatch(/^16 × /);
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(30, 20));
    expect(chartSize()).toMatch(/^30 × /);
  });

  it('drops the picture of a photo that was replaced while it was read', async () => {
    renderScreen();
    fireEvent.click(screen.getByRole('button', { name: 'Open Photo' }));
    await settle(fake.next('PickFile'), 'resolve', PATH);
    const firstRead = fake.next('GetImageBase64');
    fireEvent.click(screen.getByRole('button', { name: 'Change Photo' }));
    await settle(fake.next('PickFile'), 'resolve', '/home/ana/nova.png');
    await settle(fake.next('GetImageBase64'), 'resolve', 'data:image/png;base64,Tk9WQQ==');
    await settle(firstRead, 'resolve', URL_);
    expect(screen.getByRole('img', { name: 'Original' }).getAttribute('src')).toBe('data:image/png;base64,Tk9WQQ==');
    expect(fake.args('ProcessChart')).toEqual([['/home/ana/nova.png', 80, 24, BASIC]]);
  });
});

describe('settle pause', () => {
  it('dragging the width from 80 to 120 converts once, 500 ms after the last step', async () => {
    renderScreen();
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(16, 12));
    move('DMC Colors Qty', 30);
    for (let w = 81; w <= 120; w++) {
      move('Size (Stitches)', w);
      await wait(100);
    }
    expect(fake.count('ProcessChart')).toBe(1);
    await wait(399);
    expect(fake.count('ProcessChart')).toBe(1);
    await wait(1);
    expect(fake.args('ProcessChart')[1]).toEqual([PATH, 120, 30, BASIC]);
    await wait(2000);
    expect(fake.count('ProcessChart')).toBe(2);
  });

  it.each([
    ['width before a photo', () => move('Size (Stitches)', 100), false],
    ['colours before a photo', () => move('DMC Colors Qty', 10), false],
    ['zoom', () => move('Stitch Zoom', 20), true],
    ['paper', () => fireEvent.change(paperSelector(), { target: { value: 'A3' } }), true],
    ['pattern style', () => fireEvent.change(styleSelector(), { target: { value: 'bw' } }), true],
    ['language', () => fireEvent.click(byTip('Trocar Idioma / Change Language')), true],
  ])('%s starts no conversion', async (_, change, withPhoto) => {
    renderScreen();
    if (withPhoto) {
      await openPhoto();
      await settle(fake.next('ProcessChart'), 'resolve', makeChart(16, 12));
    }
    const before = fake.count('ProcessChart');
    change();
    await wait(2000);
    expect(fake.count('ProcessChart')).toBe(before);
  });

  it('converts the photo that is current when the pause ends', async () => {
    renderScreen();
    await openPhoto();
    move('Size (Stitches)', 50);
    await wait(200);
    await openPhoto('/home/ana/nova.png');
    await wait(300);
    expect(fake.args('ProcessChart')).toEqual([
      [PATH, 80, 24, BASIC],
      ['/home/ana/nova.png', 50, 24, BASIC],
      ['/home/ana/nova.png', 50, 24, BASIC],
    ]);
  });
});

describe('overlapping conversions', () => {
  it('shows the answer to the latest request and drops a later answer to an older one', async () => {
    renderScreen();
    await openPhoto();
    const first = fake.next('ProcessChart');
    move('Size (Stitches)', 40);
    await wait(500);
    const second = fake.next('ProcessChart');
    await settle(first, 'resolve', makeChart(16, 12));
    expect(chartCanvas()).toBeNull();
    expect(screen.getByText('Processing...')).toBeTruthy();
    await settle(second, 'resolve', makeChart(40, 30));
    expect(chartSize()).toMatch(/^40 × /);
    expect(screen.queryByText('Processing...')).toBeNull();
  });

  it('keeps the newer chart when the older request answers last', async () => {
    renderScreen();
    await openPhoto();
    const first = fake.next('ProcessChart');
    move('Size (Stitches)', 40);
    await wait(500);
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(40, 30));
    await settle(first, 'resolve', makeChart(16, 12));
    expect(chartSize()).toMatch(/^40 × /);
    expect(screen.getByRole('heading', { level: 3 }).textContent).toBe('DMC Palette Used (1 colors)');
  });
});

describe('failures are logged and told', () => {
  // Each step of opening a photo failing in turn: the notice in both languages, and what the
  // screen then shows. A photo whose first conversion fails gives its place back: no photo.
  it.each([
    ['PickFile', 'open: denied', 'en', 'The photo could not be opened.\nopen: denied', 'Open Photo'],
    ['PickFile', 'open: denied', 'pt', 'Não foi possível abrir a foto.\nopen: denied', 'Abrir Foto'],
    ['GetImageBase64', 'open /home/ana/rosa.png: No such file or directory', 'en',
      'This picture could not be read. This file or folder does not exist.\nopen /home/ana/rosa.png: No such file or directory',
      'Change Photo'],
    ['GetImageBase64', 'image: unknown format', 'pt',
      'Esta imagem não pôde ser lida. Este arquivo não é uma imagem PNG ou JPEG.\nimage: unknown format', 'Trocar Foto'],
    ['ProcessChart', 'Premature end of JPEG file', 'en',
      'This picture could not be read. The picture is damaged or incomplete.\nPremature end of JPEG file', 'Open Photo'],
    ['ProcessChart', 'Premature end of JPEG file', 'pt',
      'Esta imagem não pôde ser lida. A imagem está danificada ou incompleta.\nPremature end of JPEG file', 'Abrir Foto'],
  ])('%s rejecting with %j (%s)', async (operation, message, lang, notice, openButton) => {
    renderScreen(lang);
    fireEvent.click(screen.getByRole('button', { name: /Open Photo|Abrir Foto/ }));
    for (const step of ['PickFile', 'GetImageBase64', 'ProcessChart']) {
      const call = fake.next(step);
      if (step === operation) {
        await settle(call, 'reject', message);
        break;
      }
      await settle(call, 'resolve', step === 'PickFile' ? PATH : URL_);
    }
    await wait(1000);
    expect(logged).toHaveBeenCalledWith(expect.objectContaining({ message }));
    expect(failedNotices()).toEqual([notice]);
    expect(chartCanvas()).toBeNull();
    expect(screen.getByText(lang === 'pt' ? 'Aguardando imagem' : 'Waiting for image')).toBeTruthy();
    expect(screen.getByText(lang === 'pt' ? 'Nenhuma imagem' : 'No image')).toBeTruthy();
    expect(screen.getByRole('button', { name: openButton })).toBeTruthy();
    // A failed read starts no conversion; only a width or colour change does.
    expect(fake.count('ProcessChart')).toBe(operation === 'ProcessChart' ? 1 : 0);
    // Failures stay until dismissed, and follow the language.
    await wait(60000);
    fireEvent.click(byTip('Trocar Idioma / Change Language'));
    expect(failedNotices()).toHaveLength(1);
    expect(failedNotices()[0]).toMatch(lang === 'pt' ? /^(The|This) .*\.\n/ : /^(Não|Esta) .*\.\n/);
    fireEvent.click(screen.getByRole('button', { name: lang === 'pt' ? 'Dismiss notice' : 'Fechar aviso' }));
    expect(failedNotices()).toEqual([]);
  });

  it('a failed width change keeps the chart and its photo, and tells why', async () => {
    renderScreen();
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(16, 12));
    move('Size (Stitches)', 90);
    await wait(500);
    await settle(fake.next('ProcessChart'), 'reject', 'open /home/ana/rosa.png: No such file or directory');
    expect(logged).toHaveBeenCalledWith(expect.objectContaining({ message: 'open /home/ana/rosa.png: No such file or directory' }));
    expect(chartSize()).toMatch(/^16 × /);
    expect(photoShown()).toBe(URL_);
    expect(failedNotices()).toEqual([
      'This picture could not be read. This file or folder does not exist.\nopen /home/ana/rosa.png: No such file or directory',
    ]);
    expect(busy().shown).toBe(false);
  });

  it('a broken second photo gives the preview and the save back to the chart’s photo', async () => {
    renderScreen();
    await openPhoto();
    const shown = makeChart(16, 12);
    await settle(fake.next('ProcessChart'), 'resolve', shown);
    fireEvent.click(screen.getByRole('button', { name: 'Change Photo' }));
    await settle(fake.next('PickFile'), 'resolve', '/home/ana/quebrada.jpg');
    await settle(fake.next('GetImageBase64'), 'resolve', 'data:image/jpeg;base64,/9j/');
    expect(photoShown()).toBe('data:image/jpeg;base64,/9j/');
    await settle(fake.next('ProcessChart'), 'reject', 'Premature end of JPEG file');
    expect(photoShown()).toBe(URL_);
    expect(chartSize()).toMatch(/^16 × /);
    expect(failedNotices()).toEqual([
      'This picture could not be read. The picture is damaged or incomplete.\nPremature end of JPEG file',
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'Save JPG' }));
    expect(fake.args('SaveChartImage')).toEqual([[shown, 219]]);
    // The next width change converts the chart's photo, not the broken one.
    move('Size (Stitches)', 60);
    await wait(500);
    expect(fake.args('ProcessChart')[2]).toEqual([PATH, 60, 24, BASIC]);
  });

  it('a photo chosen while a broken one converts keeps its place', async () => {
    renderScreen();
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(16, 12));
    await openPhoto('/home/ana/quebrada.jpg');
    const broken = fake.next('ProcessChart');
    fireEvent.click(screen.getByRole('button', { name: 'Change Photo' }));
    await settle(fake.next('PickFile'), 'resolve', '/home/ana/nova.png');
    await settle(broken, 'reject', 'Premature end of JPEG file');
    await settle(fake.next('GetImageBase64'), 'resolve', 'data:image/png;base64,Tk9WQQ==');
    expect(photoShown()).toBe('data:image/png;base64,Tk9WQQ==');
    expect(fake.args('ProcessChart')[2]).toEqual(['/home/ana/nova.png', 80, 24, BASIC]);
  });

  it('tells a repeated failure once, keeps the newest three, and not an answer no longer awaited', async () => {
    renderScreen();
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(16, 12));
    for (const [n, message] of [[20, 'a'], [21, 'b'], [22, 'a'], [23, 'c'], [24, 'd']]) {
      move('Size (Stitches)', n);
      await wait(500);
      await settle(fake.next('ProcessChart'), 'reject', message);
    }
    const reasons = () => failedNotices().map((text) => text.replace('This picture could not be read.\n', ''));
    expect(reasons()).toEqual(['a', 'c', 'd']);
    // An older request that fails after a newer one was sent is only logged.
    move('Size (Stitches)', 30);
    await wait(500);
    const older = fake.next('ProcessChart');
    move('Size (Stitches)', 31);
    await wait(500);
    await settle(older, 'reject', 'e');
    expect(logged).toHaveBeenCalledWith(expect.objectContaining({ message: 'e' }));
    expect(reasons()).toEqual(['a', 'c', 'd']);
  });
});

describe('saving', () => {
  // Only the chart's width and height decide the cell size: its squares play no part here.
  const outline = (width, height) => makeChart(width, height);
  async function withChart(chart = outline(80, 60)) {
    renderScreen();
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', chart);
  }
  const saveButton = () => screen.getByRole('button', { name: /Save JPG|Saving.../ });

  it('does nothing before the first chart arrives', async () => {
    renderScreen();
    await openPhoto();
    fireEvent.click(saveButton());
    await flush();
    expect(fake.count('SaveChartImage')).toBe(0);
  });

  it('is disabled, busy and reads Saving... while a save runs, then comes back', async () => {
    await withChart();
    fireEvent.click(saveButton());
    expect(saveButton().textContent).toBe('Saving...');
    expect(saveButton().disabled).toBe(true);
    expect(saveButton().getAttribute('aria-busy')).toBe('true');
    expect(busy()).toEqual({ shown: true, text: 'Saving...' });
    fireEvent.click(saveButton());
    await flush();
    expect(fake.count('SaveChartImage')).toBe(1);
    await settle(fake.next('SaveChartImage'), 'resolve', '');
    expect(saveButton().textContent).toBe('Save JPG');
    expect(saveButton().disabled).toBe(false);
    expect(saveButton().getAttribute('aria-busy')).toBe('false');
    expect(busy()).toEqual({ shown: false, text: '' });
    // A cancelled dialog is no news.
    expect(doneNotices()).toEqual([]);
  });

  it.each([
    ['en', 'Saved grafico.jpg'],
    ['pt', 'Salvo grafico.jpg'],
  ])('a finished save says so for a few seconds (%s)', async (lang, text) => {
    renderScreen(lang);
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', outline(80, 60));
    fireEvent.click(screen.getByRole('button', { name: lang === 'pt' ? 'Salvar JPG' : 'Save JPG' }));
    await settle(fake.next('SaveChartImage'), 'resolve', '/home/ana/bordados/grafico.jpg');
    expect(doneNotices()).toEqual([text]);
    expect(failedNotices()).toEqual([]);
    await wait(SAVED_NOTICE_MS - 1);
    expect(doneNotices()).toEqual([text]);
    await wait(1);
    expect(doneNotices()).toEqual([]);
  });

  it('a confirmation can be dismissed before its time, and its timer then does nothing', async () => {
    await withChart();
    fireEvent.click(saveButton());
    await settle(fake.next('SaveChartImage'), 'resolve', '/tmp/a.jpg');
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss notice' }));
    expect(doneNotices()).toEqual([]);
    await wait(SAVED_NOTICE_MS - 1000);
    fireEvent.click(saveButton());
    await settle(fake.next('SaveChartImage'), 'resolve', '/tmp/b.jpg');
    await wait(1500);
    expect(doneNotices()).toEqual(['Saved b.jpg']);
  });

  it.each([
    ['en', 'The chart could not be saved. This file or folder does not exist.\ncreate /nada/x.jpg: No such file or directory'],
    ['pt', 'Não foi possível salvar o gráfico. Este arquivo ou pasta não existe.\ncreate /nada/x.jpg: No such file or directory'],
  ])('a failed save is logged and told; the chart stays (%s)', async (lang, text) => {
    renderScreen(lang);
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', outline(80, 60));
    const save = () => screen.getByRole('button', { name: lang === 'pt' ? 'Salvar JPG' : 'Save JPG' });
    fireEvent.click(save());
    await settle(fake.next('SaveChartImage'), 'reject', 'create /nada/x.jpg: No such file or directory');
    expect(logged).toHaveBeenCalledWith(expect.objectContaining({ message: 'create /nada/x.jpg: No such file or directory' }));
    expect(save().disabled).toBe(false);
    expect(chartSize()).toMatch(/^80 × /);
    expect(screen.getByRole('button', { name: lang === 'pt' ? 'Trocar Foto' : 'Change Photo' })).toBeTruthy();
    await wait(SAVED_NOTICE_MS * 3);
    expect(failedNotices()).toEqual([text]);
    expect(doneNotices()).toEqual([]);
  });

  it.each([
    ['A4', 80, 60, null, 43],
    ['A4', 80, 80, null, 31],
    ['A3', 80, 100, null, 43],
    ['SCREEN', 80, 60, 4, 8],
  ])('%s with a %ix%i chart (zoom %s) sends cell size %i', async (paper, w, h, zoom, size) => {
    await withChart(outline(w, h));
    fireEvent.change(paperSelector(), { target: { value: paper } });
    if (zoom) move('Stitch Zoom', zoom);
    fireEvent.click(saveButton());
    expect(fake.args('SaveChartImage')).toEqual([[expect.objectContaining({ Width: w, Height: h }), size]]);
  });

  it('a save pressed within the pause after a slider move saves the chart on screen, and its cells', async () => {
    const shown = outline(80, 60);
    await withChart(shown);
    move('Size (Stitches)', 160);
    fireEvent.click(saveButton());
    expect(fake.args('SaveChartImage')).toEqual([[shown, 43]]);
    await settle(fake.next('SaveChartImage'), 'resolve', '');
    // The pause ends: the new chart is the one saved from then on.
    await wait(500);
    const wider = outline(160, 120);
    await settle(fake.next('ProcessChart'), 'resolve', wider);
    fireEvent.click(saveButton());
    expect(fake.args('SaveChartImage')[1]).toEqual([wider, 21]);
  });
});

describe('busy mark', () => {
  it('shows over a chart while a conversion or a save runs, never over an empty box', async () => {
    renderScreen();
    expect(busy()).toEqual({ shown: false, text: '' });
    await openPhoto();
    // No chart yet: the box itself says it.
    expect(within(screen.getByTestId('chart-preview')).getByText('Processing...')).toBeTruthy();
    expect(busy().shown).toBe(false);
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(16, 12));
    expect(busy().shown).toBe(false);
    move('DMC Colors Qty', 10);
    await wait(499);
    expect(busy().shown).toBe(false);
    await wait(1);
    expect(busy()).toEqual({ shown: true, text: 'Processing...' });
    fireEvent.click(screen.getByRole('button', { name: 'Save JPG' }));
    expect(busy()).toEqual({ shown: true, text: 'Processing...' });
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(16, 12));
    expect(busy()).toEqual({ shown: true, text: 'Saving...' });
    await settle(fake.next('SaveChartImage'), 'reject', 'dialog: failed');
    expect(busy()).toEqual({ shown: false, text: '' });
    // In the page's language.
    move('DMC Colors Qty', 12);
    await wait(500);
    fireEvent.click(byTip('Trocar Idioma / Change Language'));
    expect(busy()).toEqual({ shown: true, text: 'Processando...' });
    expect(screen.getByTestId('busy').getAttribute('role')).toBe('status');
  });
});

describe('saving the PDF pattern', () => {
  async function withChart() {
    renderScreen();
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(80, 60));
  }
  // The buttons sit side by side before the style selector: JPG, then PDF.
  const pdfButton = () => styleSelector().previousElementSibling;
  const jpgButton = () => pdfButton().previousElementSibling;

  it('offers the two styles beside the buttons, colour first, in both languages', async () => {
    await withChart();
    expect(styleSelector().value).toBe('color');
    expect([...styleSelector().options].map((o) => o.textContent)).toEqual([
      'Colour + symbols',
      'Symbols only (B&W)',
    ]);
    fireEvent.click(byTip('Trocar Idioma / Change Language'));
    expect(screen.getByRole('button', { name: 'Salvar PDF' })).toBeTruthy();
    expect([...styleSelector().options].map((o) => o.textContent)).toEqual([
      'Cores + símbolos',
      'Só símbolos (P&B)',
    ]);
  });

  it.each([
    ['A4', 'color', 'a4'],
    ['A3', 'bw', 'a3'],
    ['SCREEN', 'bw', 'system'],
  ])('paper %s and style %s send %s', async (paper, style, sent) => {
    await withChart();
    fireEvent.change(paperSelector(), { target: { value: paper } });
    fireEvent.change(styleSelector(), { target: { value: style } });
    move('DMC Colors Qty', 12);
    fireEvent.click(pdfButton());
    expect(fake.args('SaveChartPattern')).toEqual([[expect.objectContaining({ Width: 80, Height: 60 }), sent, style, 'en']]);
    expect(fake.count('SaveChartImage')).toBe(0);
  });

  it('disables both save buttons while either save runs', async () => {
    await withChart();
    fireEvent.click(pdfButton());
    expect(pdfButton().textContent).toBe('Saving...');
    expect(pdfButton().disabled).toBe(true);
    expect(jpgButton().textContent).toBe('Save JPG');
    expect(jpgButton().disabled).toBe(true);
    fireEvent.click(jpgButton());
    fireEvent.click(pdfButton());
    await flush();
    expect(fake.count('SaveChartPattern')).toBe(1);
    expect(fake.count('SaveChartImage')).toBe(0);
    await settle(fake.next('SaveChartPattern'), 'resolve', '/home/ana/rosa.pdf');
    expect(pdfButton().disabled).toBe(false);
    expect(pdfButton().textContent).toBe('Save PDF');
    expect(doneNotices()).toEqual(['Saved rosa.pdf']);

    fireEvent.click(jpgButton());
    expect(pdfButton().disabled).toBe(true);
    expect(pdfButton().textContent).toBe('Save PDF');
    await settle(fake.next('SaveChartImage'), 'resolve', '');
    expect(pdfButton().disabled).toBe(false);
  });

  it('logs and tells a failure like the JPEG save and changes nothing else', async () => {
    await withChart();
    fireEvent.click(pdfButton());
    await settle(fake.next('SaveChartPattern'), 'reject', 'write /x.pdf: No space left on device');
    expect(logged).toHaveBeenCalledWith(expect.objectContaining({ message: 'write /x.pdf: No space left on device' }));
    expect(failedNotices()).toEqual(['The chart could not be saved. The disk is full.\nwrite /x.pdf: No space left on device']);
    expect(pdfButton().textContent).toBe('Save PDF');
    expect(chartSize()).toMatch(/^80 × /);
  });

  it('does nothing before the first chart arrives', async () => {
    renderScreen();
    await openPhoto();
    expect(pdfButton().textContent).toBe('Save PDF');
    fireEvent.click(pdfButton());
    await flush();
    expect(fake.count('SaveChartPattern')).toBe(0);
  });
});

describe('chart view', () => {
  async function showChart(chart) {
    renderScreen();
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', chart);
    return chartCanvas();
  }
  const hexAt = (r, c) => `#${(0x300000 + r * 16 + c).toString(16).padStart(6, '0')}`;
  const darker = (hex) => `#${[1, 3, 5].map((i) => Math.round(parseInt(hex.slice(i, i + 2), 16) * 0.3).toString(16).padStart(2, '0')).join('')}`;
  // The colour of the right edge of square c of the first row, and of the bottom edge of row r.
  const rightEdge = (c) => pixelAt(chartCanvas(), 9 + c * 11 + 9, 9 + 5);
  const bottomEdge = (r) => pixelAt(chartCanvas(), 9 + 5, 9 + r * 11 + 9);

  it.each([
    [25, [10, 20]],
    [30, [10, 20, 30]],
    [9, []],
  ])('%i columns carry heavier lines after %j, counted from the left', async (width, cols) => {
    await showChart(makeChart(width, 3, () => '#aa0000'));
    const heavy = Array.from({ length: width }, (_, c) => (rightEdge(c) === darker('#aa0000') ? c + 1 : 0)).filter(Boolean);
    expect(heavy).toEqual(cols);
    expect(rightEdge(0)).toBe('#aa0000');
  });

  it('draws each square in its thread’s colour, rows heavier every ten; the pointer’s square is told in words', async () => {
    await showChart(makeChart(12, 21, hexAt));
    for (const [r, c] of [[0, 0], [9, 9], [20, 11], [13, 4]]) expect(shownColour(c, r)).toBe(hexAt(r, c));
    const heavyRows = Array.from({ length: 21 }, (_, r) => (bottomEdge(r) === darker(hexAt(r, 0)) ? r + 1 : 0)).filter(Boolean);
    expect(heavyRows).toEqual([10, 20]);
    // A gap between two squares is the grid's dark grey.
    expect(pixelAt(chartCanvas(), 9 + 10, 9 + 5)).toBe('#444444');
    fireEvent.pointerMove(screen.getByTestId('chart-content'), { clientX: 9 + 9 * 11 + 3, clientY: 9 + 9 * 11 + 3 });
    expect(screen.getByTestId('square-info').textContent).toBe('Column 10, row 10: 217 Thread 117');
    fireEvent.pointerLeave(screen.getByTestId('chart-content'));
    expect(screen.queryByTestId('square-info')).toBeNull();
  });

  it('a zoom change draws the squares at the new size and asks the engine nothing', async () => {
    await showChart(makeChart(20, 15, (r, c) => (c === 1 ? '#00bb00' : '#aa0000')));
    move('Stitch Zoom', 25);
    expect(screen.getByText('25px')).toBeTruthy();
    const at = (x) => pixelAt(chartCanvas(), x, 9 + 12);
    expect([at(9 + 24), at(9 + 25), at(9 + 26), at(9 + 26 + 24), at(9 + 52)]).toEqual(['#aa0000', '#444444', '#00bb00', '#00bb00', '#aa0000']);
    expect(fake.count('ProcessChart')).toBe(1);
  });

  it('a new chart replaces the old one, wide to narrow and back', async () => {
    await showChart(makeChart(30, 20, () => '#aa0000'));
    for (const [width, height, hex] of [
      [12, 7, '#00bb00'],
      [30, 20, '#0000cc'],
    ]) {
      move('Size (Stitches)', width);
      await wait(500);
      await settle(fake.next('ProcessChart'), 'resolve', makeChart(width, height, () => hex));
      expect(chartSize()).toBe(`${width} × ${height}`);
      expect([shownColour(0, 0), shownColour(width - 1, height - 1)]).toEqual([hex, hex]);
      // Past the chart's last square: its frame, then nothing of the chart before it.
      expect(pixelAt(chartCanvas(), 9 + width * 11 + 2, 12)).toBe('#444444');
    }
  });

  it('palette heading counts the chips', async () => {
    await showChart(makeChart(10, 10, (r, c) => ['#ff0000', '#00ff00', '#0000ff'][(r + c) % 3]));
    const card = screen.getByRole('heading', { level: 3 }).parentElement;
    expect(screen.getByRole('heading', { level: 3 }).textContent).toBe('DMC Palette Used (3 colors)');
    expect(within(card).getAllByText(/^Thread \d$/)).toHaveLength(3);
  });

  // 50 x 30 = 1500 stitches: 1234 of one red written in capitals in the list, 265 green,
  // 1 blue, and a thread of the palette no stitch uses, which is not listed.
  const counted = documentOf(
    Array.from({ length: 30 }, (_, r) =>
      Array.from({ length: 50 }, (_, c) => {
        const i = r * 50 + c;
        return i < 1234 ? '#aa0000' : i < 1499 ? '#00bb00' : '#0000cc';
      }),
    ),
    [
      { ID: '321', Name: 'Red', Hex: '#AA0000' },
      { ID: '699', Name: 'Green', Hex: '#00bb00' },
      { ID: '310', Name: 'Black', Hex: '#000000' },
      { ID: '820', Name: 'Blue', Hex: '#0000cc' },
    ],
  );
  it.each([
    ['en', ['1,234', '265', '1'], ['321Red1,234 stitches', '699Green265 stitches', '820Blue1 stitch']],
    ['pt', ['1.234', '265', '1'], ['321Red1.234 pontos', '699Green265 pontos', '820Blue1 ponto']],
  ])('each chip counts the stitches of its thread (%s)', async (lang, shown, read) => {
    renderScreen(lang);
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', counted);
    const chips = within(screen.getByRole('list')).getAllByRole('listitem');
    expect(chips.map((chip) => chip.querySelector('[data-testid="chip-count"]').firstChild.textContent)).toEqual(shown);
    // What a screen reader reads: code, name and count with its unit (the unit is not shown).
    expect(chips.map((chip) => chip.textContent)).toEqual(read);
  });

  it.each([
    ['en', 'Chart, 50 × 30 stitches, 3 threads'],
    ['pt', 'Gráfico, 50 × 30 pontos, 3 cores'],
  ])('is one picture for a screen reader: %s', async (lang, label) => {
    renderScreen(lang);
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', counted);
    expect(screen.getByRole('img', { name: label })).toBe(chartCanvas());
    const one = makeChart(10, 12);
    move(lang === 'pt' ? 'Tamanho (Pontos)' : 'Size (Stitches)', 10);
    await wait(500);
    await settle(fake.next('ProcessChart'), 'resolve', one);
    expect(chartCanvas().getAttribute('aria-label')).toBe(
      lang === 'pt' ? 'Gráfico, 10 × 12 pontos, 1 cor' : 'Chart, 10 × 12 stitches, 1 thread',
    );
  });
});

describe('language and About panel', () => {
  it.each([
    ['pt', '🇧🇷 PT', 'Abrir Foto', 'Apoiar', 'Apoiar Projeto'],
    ['en', '🇺🇸 EN', 'Open Photo', 'Support', 'Support Project'],
  ])('%s at start: toggle %s, open button %s, corner label %s', (lang, toggle, open, label, tip) => {
    renderScreen(lang);
    expect(byTip('Trocar Idioma / Change Language').textContent).toBe(toggle);
    expect(screen.getByRole('button', { name: open })).toBeTruthy();
    const corner = byTip(tip);
    expect(corner.querySelector('span').textContent).toBe(label);
    expect(within(corner).getByRole('img').getAttribute('alt')).toBe('Apoiar');
    fireEvent.click(corner);
    expect(fake.host.openURL).toHaveBeenCalledWith('https://www.paypal.com/donate/?hosted_button_id=TRAMELIA');
  });

  it('the toggle switches every text at once and twice gives the start language back', async () => {
    renderScreen('pt');
    await openPhoto();
    move('Zoom do Ponto', 7);
    const toggle = byTip('Trocar Idioma / Change Language');
    fireEvent.click(toggle);
    expect(screen.getByRole('button', { name: 'Change Photo' })).toBeTruthy();
    expect(screen.getByRole('slider', { name: 'Stitch Zoom' }).value).toBe('7');
    expect(screen.getByRole('combobox', { name: 'Paper' }).value).toBe('A4');
    expect(screen.getByText('🧵 CROSS STITCH')).toBeTruthy();
    fireEvent.click(toggle);
    expect(screen.getByRole('button', { name: 'Trocar Foto' })).toBeTruthy();
    expect(screen.getByRole('slider', { name: 'Tamanho (Pontos)' }).value).toBe('80');
    expect(screen.getByText('Processando...')).toBeTruthy();
  });

  it('the dark layer and the links leave it open; × closes it and focus goes back', () => {
    renderScreen('en');
    const aboutButton = screen.getByRole('button', { name: 'ℹ️ About Tramelia' });
    fireEvent.click(aboutButton);
    const panel = screen.getByRole('dialog', { name: '🧵 Tramelia — How to Use' });
    expect(document.activeElement).toBe(within(panel).getByRole('button', { name: 'Close' }));
    const items = within(panel).getAllByRole('listitem');
    expect(items.map((li) => li.textContent)[1]).toBe(
      'Size (Stitches) — Set how many stitches wide the pattern will be. Fewer stitches = larger and simpler pattern.',
    );
    expect(items).toHaveLength(6);
    expect(within(panel).getByRole('img').getAttribute('alt')).toBe('PayPal');
    expect(within(panel).getByText('The Tramelia team')).toBeTruthy();
    expect(within(panel).getByText(/^Made with care for everyone who stitches$/)).toBeTruthy();
    fireEvent.click(screen.getByTestId('about-layer'));
    fireEvent.keyDown(panel, { key: 'Enter' });
    for (const name of ['GitHub', 'Privacy Policy', /Support Project/]) fireEvent.click(within(panel).getByRole('button', { name }));
    expect(fake.host.openURL.mock.calls).toEqual([
      ['https://github.com/tramelia/tramelia'],
      ['https://github.com/tramelia/tramelia#privacy'],
      ['https://www.paypal.com/donate/?hosted_button_id=TRAMELIA'],
    ]);
    expect(screen.getByRole('dialog')).toBeTruthy();
    const inert = () => document.querySelectorAll('[inert]').length;
    expect(inert()).toBe(4); // header, main card, notices, corner button
    fireEvent.click(within(panel).getByRole('button', { name: 'Close' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(inert()).toBe(0);
    expect(document.activeElement).toBe(aboutButton);
  });

  it.each([['from the panel'], ['from anywhere']])('Escape closes it %s and focus goes back to its button', (where) => {
    renderScreen('pt');
    const aboutButton = screen.getByRole('button', { name: 'ℹ️ Sobre o Tramelia' });
    fireEvent.click(aboutButton);
    const panel = screen.getByRole('dialog');
    const target = where === 'from the panel' ? within(panel).getByRole('button', { name: 'GitHub' }) : document.body;
    fireEvent.keyDown(target, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(aboutButton);
    // Escape with the panel closed does nothing.
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('sliders carry their value for a screen reader, with the unit shown', () => {
    renderScreen('en');
    move('Stitch Zoom', 14);
    expect(['Size (Stitches)', 'DMC Colors Qty', 'Stitch Zoom'].map((name) => {
      const s = slider(name);
      return [s.getAttribute('aria-valuenow'), s.getAttribute('aria-valuetext')];
    })).toEqual([['80', '80'], ['24', '24'], ['14', '14px']]);
    expect(screen.getByText('14px')).toBeTruthy();
  });

  it('shows the About texts in Portuguese', () => {
    renderScreen('pt');
    fireEvent.click(screen.getByRole('button', { name: 'ℹ️ Sobre o Tramelia' }));
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('🧵 Tramelia — Como Usar');
    expect(screen.getByText('Transforme suas fotos em gráficos profissionais de ponto cruz')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Política de Privacidade' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Fechar' }).textContent).toBe('×');
    expect(screen.getByText('Equipe Tramelia')).toBeTruthy();
  });
});

describe('thread choice and clean-up', () => {
  const FULL = { threads: 'full', match: 'perceptual', cleanup: false };

  it.each([
    ['en', 'Threads:', 'Basic 40', 'Full DMC', 'Clean up single stitches'],
    ['pt', 'Linhas:', 'Básicas 40', 'DMC completa', 'Limpar pontos isolados'],
  ])('sits beside the sliders, Basic 40 pressed and clean-up off at start (%s)', (lang, label, basic, full, clean) => {
    renderScreen(lang);
    const group = screen.getByRole('group', { name: label });
    expect(within(group).getByRole('button', { name: basic }).getAttribute('aria-pressed')).toBe('true');
    expect(within(group).getByRole('button', { name: full }).getAttribute('aria-pressed')).toBe('false');
    expect(screen.getByRole('checkbox', { name: clean }).checked).toBe(false);
  });

  it('Full DMC converts perceptually once the choice settles, and the save carries the same options', async () => {
    renderScreen();
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(16, 12));
    fireEvent.click(screen.getByRole('button', { name: 'Full DMC' }));
    expect(screen.getByRole('button', { name: 'Full DMC' }).getAttribute('aria-pressed')).toBe('true');
    await wait(499);
    expect(fake.count('ProcessChart')).toBe(1);
    await wait(1);
    expect(fake.args('ProcessChart')[1]).toEqual([PATH, 80, 24, FULL]);
    fireEvent.click(screen.getByRole('checkbox', { name: 'Clean up single stitches' }));
    move('DMC Colors Qty', 12);
    await wait(500);
    expect(fake.args('ProcessChart')[2]).toEqual([PATH, 80, 12, { ...FULL, cleanup: true }]);
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(16, 12));
    const made = makeChart(16, 12, () => '#334455', { Origin: { Photo: PATH, Width: 80, ColorLimit: 12, Options: { ...FULL, cleanup: true } } });
    await settle(fake.next('ProcessChart'), 'resolve', made);
    fireEvent.click(screen.getByRole('button', { name: 'Save JPG' }));
    expect(fake.args('SaveChartImage')).toEqual([[made, 219]]);
    // Back to the basic 40 with clean-up still on: RGB matching again.
    fireEvent.click(screen.getByRole('button', { name: 'Basic 40' }));
    await wait(500);
    expect(fake.args('ProcessChart')[3]).toEqual([PATH, 80, 12, { ...BASIC, cleanup: true }]);
  });

  it('Save PDF within the pause after a choice saves the chart on screen, in the page’s language', async () => {
    renderScreen();
    await openPhoto();
    const shown = makeChart(16, 12);
    await settle(fake.next('ProcessChart'), 'resolve', shown);
    fireEvent.click(screen.getByRole('button', { name: 'Full DMC' }));
    fireEvent.click(screen.getByRole('checkbox', { name: 'Clean up single stitches' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save PDF' }));
    expect(fake.args('SaveChartPattern')).toEqual([[shown, 'a4', 'color', 'en']]);
    await settle(fake.next('SaveChartPattern'), 'resolve', '/home/ana/rosa.pdf');
    expect(doneNotices()).toEqual(['Saved rosa.pdf']);
  });

  it.each([
    ['en', 'Blends', 'Blends need Full DMC.', 'Full DMC', 'Basic 40'],
    ['pt', 'Misturas', 'As misturas precisam da DMC completa.', 'DMC completa', 'Básicas 40'],
  ])('Blends waits for Full DMC, saying why, and then asks the engine for blends (%s)', async (lang, name, why, full, basic) => {
    renderScreen(lang);
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(16, 12));
    const blends = () => screen.getByRole('checkbox', { name });
    expect(blends().checked).toBe(false);
    expect(blends().disabled).toBe(true);
    expect(document.getElementById(blends().getAttribute('aria-describedby')).textContent).toBe(why);
    fireEvent.click(screen.getByRole('button', { name: full }));
    expect(blends().disabled).toBe(false);
    expect(blends().getAttribute('aria-describedby')).toBeNull();
    fireEvent.click(blends());
    expect(blends().checked).toBe(true);
    await wait(500);
    expect(fake.args('ProcessChart')).toEqual([
      [PATH, 80, 24, BASIC],
      [PATH, 80, 24, { ...FULL, blends: true }],
    ]);
    // Back to the basic 40: the box waits again, off, and the engine is not asked for blends.
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(16, 12));
    fireEvent.click(screen.getByRole('button', { name: basic }));
    expect(blends().checked).toBe(false);
    expect(blends().disabled).toBe(true);
    await wait(500);
    expect(fake.args('ProcessChart')[2]).toEqual([PATH, 80, 24, BASIC]);
  });

  it('a blend’s chip shows both strands, both codes and both names; its squares its mix; it paints as any thread', async () => {
    renderScreen();
    await openPhoto();
    const palette = [
      { ID: '310', Name: 'Black', Hex: '#000000', R: 0, G: 0, B: 0, Brand: 'DMC' },
      {
        ID: '310', Name: 'Black', Hex: '#000000', R: 0, G: 0, B: 0, Brand: 'DMC',
        Blend: { ID: '413', Name: 'Dark Pewter Gray', Hex: '#56565a', R: 86, G: 86, B: 90, Brand: 'DMC' },
        MixHex: '#3f3f42',
      },
    ];
    const made = {
      ...makeChart(3, 2),
      Palette: palette,
      Cells: [0, 1, 1, 0, 0, 1],
      Origin: { Photo: PATH, Width: 80, ColorLimit: 24, Options: { ...FULL, blends: true } },
    };
    await settle(fake.next('ProcessChart'), 'resolve', made);
    const chips = within(screen.getByRole('list')).getAllByRole('listitem');
    expect(chips.map((c) => c.textContent)).toEqual(['310Black3 stitches', '310 + 413Black + Dark Pewter Gray3 stitches']);
    // Two entries, two threads to buy: 310 alone and in the blend is one thread.
    expect(screen.getByRole('heading', { level: 3 }).textContent).toBe('DMC Palette Used (2 colors, 2 threads to buy)');
    const swatches = (chip) => [...chip.querySelectorAll('.chip-swatch')].map((el) => el.style.getPropertyValue('--swatch'));
    expect(swatches(chips[0])).toEqual(['#000000']);
    expect(swatches(chips[1])).toEqual(['#000000', '#56565a']);
    const squares = [0, 1, 2, 3, 4, 5].map((i) => shownColour(i % 3, Math.floor(i / 3)));
    expect(squares).toEqual(['#000000', '#3f3f42', '#3f3f42', '#000000', '#000000', '#3f3f42']);
    fireEvent.pointerMove(screen.getByTestId('chart-content'), { clientX: 9 + 11 + 5, clientY: 9 + 5 });
    expect(screen.getByTestId('square-info').textContent).toBe('Column 2, row 1: 310 + 413 Black + Dark Pewter Gray');
    fireEvent.click(screen.getByRole('button', { name: /^310 \+ 413/ }));
    expect(screen.getByTestId('chosen-thread').textContent).toBe('Chosen thread: 310 + 413 Black + Dark Pewter Gray');
    expect([...screen.getByTestId('chosen-thread').querySelectorAll('.chip-swatch')]).toHaveLength(2);
    fireEvent.click(screen.getByRole('button', { name: 'Fill' }));
    const box = screen.getByTestId('chart-preview');
    box.focus();
    fireEvent.keyDown(box, { key: 'ArrowDown' });
    fireEvent.keyDown(box, { key: ' ' });
    expect(screen.getByTestId('edit-status').textContent).toBe('3 stitches filled with 310 + 413 Black + Dark Pewter Gray');
    expect(within(screen.getByRole('list')).getAllByRole('listitem').map((c) => c.textContent)).toEqual([
      '310 + 413Black + Dark Pewter Gray6 stitches',
    ]);
    expect(screen.getByRole('heading', { level: 3 }).textContent).toBe('DMC Palette Used (1 colors, 2 threads to buy)');
    // The chart goes back with both strands of the blend.
    fireEvent.click(screen.getByRole('button', { name: 'Save Chart' }));
    const sent = fake.args('SaveChartFile')[0][0];
    expect(sent.Palette).toEqual(palette);
    expect(sent.Cells).toEqual([1, 1, 1, 1, 1, 1]);
  });

  it('a photo opened after choosing Full DMC converts with it at once', async () => {
    renderScreen();
    fireEvent.click(screen.getByRole('button', { name: 'Full DMC' }));
    await wait(1000);
    expect(fake.count('ProcessChart')).toBe(0);
    await openPhoto();
    expect(fake.args('ProcessChart')).toEqual([[PATH, 80, 24, FULL]]);
  });
});

describe('notices that go away and focus that stays', () => {
  const dismissButtons = () => screen.queryAllByRole('button', { name: 'Dismiss notice' });

  it('a good photo after a damaged one takes the notice away; a failed save stays until a save works', async () => {
    renderScreen();
    await openPhoto('/home/ana/quebrada.png');
    await settle(fake.next('ProcessChart'), 'reject', 'IDAT: CRC error');
    expect(failedNotices()).toEqual(['This picture could not be read. The picture is damaged or incomplete.\nIDAT: CRC error']);
    await openPhoto();
    expect(failedNotices()).toHaveLength(1); // read, not yet converted
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(16, 12));
    expect(failedNotices()).toEqual([]);

    fireEvent.click(screen.getByRole('button', { name: 'Save JPG' }));
    await settle(fake.next('SaveChartImage'), 'reject', 'write /media/pen/x.jpg: No space left on device');
    move('Size (Stitches)', 60);
    await wait(500);
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(60, 45));
    expect(failedNotices()).toEqual(['The chart could not be saved. The disk is full.\nwrite /media/pen/x.jpg: No space left on device']);
    fireEvent.click(screen.getByRole('button', { name: 'Save JPG' }));
    await settle(fake.next('SaveChartImage'), 'resolve', '');
    expect(failedNotices()).toHaveLength(1); // a cancelled dialog is no success
    fireEvent.click(screen.getByRole('button', { name: 'Save JPG' }));
    await settle(fake.next('SaveChartImage'), 'resolve', '/home/ana/x.jpg');
    expect(failedNotices()).toEqual([]);
    expect(doneNotices()).toEqual(['Saved x.jpg']);
  });

  it('Escape closes the newest notice first, and leaves them to About while it is open', async () => {
    renderScreen();
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(16, 12));
    fireEvent.click(screen.getByRole('button', { name: 'Save JPG' }));
    await settle(fake.next('SaveChartImage'), 'reject', 'a');
    fireEvent.click(screen.getByRole('button', { name: 'Save JPG' }));
    await settle(fake.next('SaveChartImage'), 'reject', 'b');
    const reasons = () => failedNotices().map((n) => n.split('\n')[1]);
    expect(reasons()).toEqual(['a', 'b']);
    fireEvent.click(screen.getByRole('button', { name: 'ℹ️ About Tramelia' }));
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(reasons()).toEqual(['a', 'b']);
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(reasons()).toEqual(['a']);
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(reasons()).toEqual([]);
  });

  it('sits in the header before the language button, its × first inside it', async () => {
    renderScreen();
    fireEvent.click(screen.getByRole('button', { name: 'Open Photo' }));
    await settle(fake.next('PickFile'), 'reject', 'dialog: failed');
    const notice = document.querySelector('.notice');
    expect(notice.closest('header')).toBeTruthy();
    expect(notice.firstElementChild).toBe(dismissButtons()[0]);
    const order = [...document.querySelectorAll('button')].map((b) => b.getAttribute('aria-label') ?? b.textContent);
    expect(order.slice(0, 5)).toEqual(['ℹ️ About Tramelia', 'Keys', 'Dismiss notice', 'Switch to Portuguese', 'Open Photo']);
    // Heard once: the regions announce what is added, not the whole region again.
    for (const id of ['notices-failed', 'notices-done']) {
      expect(screen.getByTestId(id).getAttribute('aria-atomic')).toBe('false');
      expect(screen.getByTestId(id).getAttribute('aria-relevant')).toBe('additions');
    }
  });

  it('gives the focus back to the control that started a dialog, a save or a notice', async () => {
    renderScreen();
    const open = screen.getByRole('button', { name: 'Open Photo' });
    open.focus();
    fireEvent.click(open);
    document.activeElement.blur(); // the dialog takes the window's focus
    await settle(fake.next('PickFile'), 'resolve', '');
    expect(document.activeElement).toBe(open);

    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(16, 12));
    const jpg = screen.getByRole('button', { name: 'Save JPG' });
    jpg.focus();
    fireEvent.click(jpg);
    expect(jpg.disabled).toBe(true);
    jpg.blur(); // a disabled button loses the focus
    await settle(fake.next('SaveChartImage'), 'reject', 'open /x.jpg: Permission denied');
    expect(document.activeElement).toBe(jpg);

    // The notice's ×, then Escape on the next one: back to the save button each time.
    const pdf = screen.getByRole('button', { name: 'Save PDF' });
    pdf.focus();
    fireEvent.click(pdf);
    pdf.blur();
    await settle(fake.next('SaveChartPattern'), 'reject', 'open /y.pdf: Permission denied');
    expect(document.activeElement).toBe(pdf);
    const [first, second] = dismissButtons();
    first.focus();
    fireEvent.click(first);
    expect(document.activeElement).toBe(jpg);
    second.focus();
    fireEvent.keyDown(second, { key: 'Escape' });
    expect(dismissButtons()).toHaveLength(0);
    expect(document.activeElement).toBe(pdf);

    // Focus the stitcher moved herself stays where she put it.
    fireEvent.click(jpg);
    const slider = screen.getByRole('slider', { name: 'Stitch Zoom' });
    slider.focus();
    await settle(fake.next('SaveChartImage'), 'resolve', '/home/ana/x.jpg');
    expect(document.activeElement).toBe(slider);
  });
});

describe('charts too large to draw', () => {
  it('refuses the answer before drawing it, in the page’s language, and keeps the chart shown', async () => {
    renderScreen('pt');
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(16, 12));
    move('Tamanho (Pontos)', 200);
    await wait(500);
    await settle(fake.next('ProcessChart'), 'resolve', { Width: 200, Height: 1001, Palette: [], Cells: [] });
    expect(failedNotices()).toEqual([
      'Um gráfico de 200 × 1.001 pontos é grande demais: um gráfico tem no máximo 1.000 pontos de lado, como o seu arquivo. Escolha uma largura menor.',
    ]);
    expect(chartSize()).toMatch(/^16 × /);
    expect(busy().shown).toBe(false);
    // A smaller width draws again and takes the notice away (200 x 1000 is still drawn: the
    // limit's own table is in chart.test.js; so many squares are slow to build in jsdom).
    move('Tamanho (Pontos)', 60);
    await wait(500);
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(60, 45));
    expect(chartSize()).toMatch(/^60 × /);
    expect(failedNotices()).toEqual([]);
  });

  it('a photo of known proportions is refused without asking the engine, and the first chart gives its place back', async () => {
    renderScreen();
    await openPhoto();
    const img = screen.getByRole('img', { name: 'Original' });
    Object.defineProperties(img, { naturalWidth: { value: 10 }, naturalHeight: { value: 300 } });
    fireEvent.load(img);
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(16, 12));
    move('Size (Stitches)', 30); // 30 x 900: asked
    await wait(500);
    expect(fake.count('ProcessChart')).toBe(2);
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(30, 20));
    move('Size (Stitches)', 80); // 80 x 2400: refused at once
    await wait(500);
    expect(fake.count('ProcessChart')).toBe(2);
    expect(failedNotices()).toEqual([
      'A chart of 80 × 2,400 stitches is too large: a chart has at most 1,000 stitches a side, as its chart file does. Choose a smaller width.',
    ]);
    expect(chartSize()).toMatch(/^30 × /);
    expect(busy().shown).toBe(false);
  });

  it('a first chart too large leaves no chart and no photo', async () => {
    renderScreen();
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', { Width: 80, Height: 8384, Palette: [], Cells: [] });
    expect(chartCanvas()).toBeNull();
    expect(screen.getByText('Waiting for image')).toBeTruthy();
    expect(photoShown()).toBeNull();
    expect(failedNotices()[0]).toMatch(/^A chart of 80 × 8,384 stitches/);
  });
});

describe('the view restarted', () => {
  afterEach(() => window.history.replaceState(null, '', '/'));
  it.each([
    ['en', 'The view had to restart. Open your photo again to carry on.'],
    ['pt', 'A visualização teve que reiniciar. Abra a foto de novo para continuar.'],
  ])('tells it once and clears the address (%s)', (lang, text) => {
    window.history.replaceState(null, '', '/#restarted');
    renderScreen(lang);
    expect(failedNotices()).toEqual([text]);
    expect(window.location.hash).toBe('');
    cleanup();
    renderScreen(lang);
    expect(failedNotices()).toEqual([]);
  });
});

describe('names and order', () => {
  it.each([
    ['en', 'Paper', 'PDF style', 'Switch to Portuguese', 'Fit'],
    ['pt', 'Papel', 'Estilo do PDF', 'Mudar para inglês', 'Ajustar'],
  ])('every control has a name of what it is or does (%s)', async (lang, paper, style, toggle, fit) => {
    renderScreen(lang);
    expect(screen.getByRole('button', { name: toggle }).textContent).toBe(lang === 'pt' ? '🇧🇷 PT' : '🇺🇸 EN');
    expect(screen.getByRole('button', { name: fit }).disabled).toBe(true); // no chart to fit yet
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(16, 12));
    expect(screen.getByRole('combobox', { name: paper })).toBeTruthy();
    expect(screen.getByRole('combobox', { name: style })).toBeTruthy();
    expect(screen.getByRole('button', { name: fit }).disabled).toBe(false);
    // The chart's box is reached with Tab once it holds a chart.
    const box = screen.getByRole('region', { name: lang === 'pt' ? 'Gráfico (setas movem o cursor, Espaço aplica a ferramenta)' : 'Chart (the arrows move the cursor, Space applies the tool)' });
    expect(box.tabIndex).toBe(0);
  });

  const threadsOf = (ids, threads) =>
    documentOf(
      [ids.map((_, i) => `#0000${(16 + i).toString(16)}`)],
      ids.map((ID, i) => ({ ID, Name: `T${ID}`, Hex: `#0000${(16 + i).toString(16)}` })),
      { Origin: { Photo: PATH, Width: 80, ColorLimit: 24, Options: { threads, match: 'rgb', cleanup: false } } },
    );
  const chipCodes = () => within(screen.getByRole('list')).getAllByRole('listitem').map((chip) => chip.querySelector('.chip-code').textContent);

  it('lists a faithful chart’s threads in the key’s order, the basic chart’s as it comes', async () => {
    const ids = ['B5200', '3865', 'ECRU', '310', 'BLANC', '52', 'E130'];
    renderScreen();
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', threadsOf(ids, 'basic'));
    expect(chipCodes()).toEqual(ids);
    fireEvent.click(screen.getByRole('button', { name: 'Full DMC' }));
    await wait(500);
    await settle(fake.next('ProcessChart'), 'resolve', threadsOf(ids, 'full'));
    expect(chipCodes()).toEqual(['BLANC', 'ECRU', '52', '310', '3865', 'B5200', 'E130']);
  });
});

describe('the chart document', () => {
  // A chart file from another program: no photo made it, a thread of another maker, bare
  // squares, and elements the window keeps without drawing.
  const fromFile = (extra = {}) =>
    makeChart(12, 10, (r, c) => (r < 2 ? '' : c < 6 ? '#aa0000' : '#00bb00'), {
      Title: 'Rosa\u202Egpj.oxs',
      Origin: null,
      Kept: [
        { Section: 'backstitches', Count: 12, XML: '<backstitch/>' },
        { Section: 'commentboxes', Count: 1, XML: '<commentbox/>' },
      ],
      ...extra,
    });
  const openChartButton = () => screen.getByRole('button', { name: /^(Open Chart|Abrir Gráfico)$/ });
  // The file is named as its title, so the window's title tells the file's name.
  const FILE = '/home/ana/Rosa\u202Egpj.oxs';
  async function openChartFile(document = fromFile(), path = FILE) {
    fireEvent.click(openChartButton());
    await settle(fake.next('OpenChartFile'), 'resolve', { Path: path, Document: document });
  }

  it.each([
    [
      'en',
      'This chart came from a file: these controls make a chart from a photo. “Open Photo” starts a new chart.',
      'Kept from the file and saved with it, not shown here: 12 backstitches, 1 comment.',
    ],
    [
      'pt',
      'Este gráfico veio de um arquivo: estes controles fazem um gráfico a partir de uma foto. “Abrir Foto” começa um novo gráfico.',
      'Guardados do arquivo e salvos com ele, sem aparecer aqui: 12 pontos atrás, 1 comentário.',
    ],
  ])('a chart file opens without a photo, the photo controls wait and say why (%s)', async (lang, why, kept) => {
    renderScreen(lang);
    await openChartFile();
    expect(photoShown()).toBeNull();
    expect(chartSize()).toMatch(/^12 × /);
    const caption = screen.getByText(why);
    for (const name of lang === 'pt' ? ['Tamanho (Pontos)', 'Qtd. Cores DMC'] : ['Size (Stitches)', 'DMC Colors Qty']) {
      expect(slider(name).disabled).toBe(true);
      expect(slider(name).getAttribute('aria-describedby')).toBe(caption.id);
    }
    // Clean-up and Blends wait with the sliders, for the same reason.
    const boxes = screen.getAllByRole('checkbox');
    expect(boxes).toHaveLength(2);
    for (const box of boxes) {
      expect(box.disabled).toBe(true);
      expect(box.getAttribute('aria-describedby')).toBe(caption.id);
    }
    expect(slider(lang === 'pt' ? 'Zoom do Ponto' : 'Stitch Zoom').disabled).toBe(false);
    expect(screen.getByTestId('kept-note').textContent).toBe(kept);
    // Bare squares are drawn as fabric and counted nowhere; the window is named after the chart,
    // its control characters written out and its direction isolated.
    const fabric = [];
    for (let r = 0; r < 10; r++) for (let c = 0; c < 12; c++) if (shownColour(c, r) === '#f6f3ea') fabric.push(r);
    expect(fabric).toEqual(Array.from({ length: 24 }, (_, i) => (i < 12 ? 0 : 1)));
    expect(chips()).toEqual(lang === 'pt' ? ['100Thread 048 pontos', '101Thread 148 pontos'] : ['100Thread 048 stitches', '101Thread 148 stitches']);
    expect(document.title).toBe('\u2068Rosa\\u202Egpj.oxs\u2069 — tramelia');
    expect(screen.getByRole('button', { name: lang === 'pt' ? 'Abrir Foto' : 'Open Photo' })).toBeTruthy();
  });
  const chips = () => within(screen.getByRole('list')).getAllByRole('listitem').map((chip) => chip.textContent);

  it('saves the chart on screen with Save Chart and Ctrl+S, and JPG and PDF send the same document', async () => {
    renderScreen();
    const opened = fromFile();
    await openChartFile(opened);
    // Saved in its own file, then in the one it was last saved to.
    fireEvent.click(screen.getByRole('button', { name: 'Save Chart' }));
    expect(fake.args('SaveChartFile')).toEqual([[opened, FILE]]);
    await settle(fake.next('SaveChartFile'), 'resolve', '/home/ana/rosa.oxs');
    expect(doneNotices()).toEqual(['Saved rosa.oxs']);
    expect(document.title).toBe('\u2068rosa.oxs\u2069 — tramelia');
    fireEvent.keyDown(document.body, { key: 's', ctrlKey: true });
    expect(fake.args('SaveChartFile')[1]).toEqual([opened, '/home/ana/rosa.oxs']);
    await settle(fake.next('SaveChartFile'), 'resolve', '');
    fireEvent.click(screen.getByRole('button', { name: 'Save JPG' }));
    await settle(fake.next('SaveChartImage'), 'resolve', '');
    fireEvent.click(screen.getByRole('button', { name: 'Save PDF' }));
    expect(fake.args('SaveChartImage')).toEqual([[opened, 292]]);
    expect(fake.args('SaveChartPattern')).toEqual([[opened, 'a4', 'color', 'en']]);
    expect(fake.count('SaveImageWith') + fake.count('SavePatternWith')).toBe(0);
  });

  it('Ctrl+S before any chart and a cancelled dialog change nothing', async () => {
    renderScreen();
    fireEvent.keyDown(document.body, { key: 's', ctrlKey: true });
    expect(fake.count('SaveChartFile')).toBe(0);
    fireEvent.click(openChartButton());
    await settle(fake.next('OpenChartFile'), 'resolve', null);
    expect(chartCanvas()).toBeNull();
    expect(document.title).toBe('tramelia');
  });

  it('a chart file that cannot be read is told and changes nothing', async () => {
    renderScreen('pt');
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(16, 12));
    fireEvent.click(openChartButton());
    await settle(fake.next('OpenChartFile'), 'reject', 'chart: line 3: <chart>: not a chart file');
    expect(failedNotices()).toEqual([
      'Não foi possível abrir o gráfico. Este arquivo de gráfico não pode ser lido.\nchart: line 3: <chart>: not a chart file',
    ]);
    expect(chartSize()).toMatch(/^16 × /);
    expect(photoShown()).toBe(URL_);
    expect(document.title).toBe('\u2068rosa.png\u2069 — tramelia');
  });

  it('Open Photo after a chart file starts a new chart, and a late answer never covers a chart opened since', async () => {
    renderScreen();
    await openPhoto();
    move('Size (Stitches)', 30);
    await wait(500);
    await openChartFile(fromFile({ Title: '' }), '/home/ana/sem nome.oxs');
    expect(document.title).toBe('\u2068sem nome.oxs\u2069 — tramelia');
    // Both conversions asked before the chart was opened answer after it: neither is drawn.
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(80, 60));
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(30, 22));
    expect(chartSize()).toMatch(/^12 × /);
    expect(busy().shown).toBe(false);
    await openPhoto('/home/ana/nova.png');
    expect(fake.args('ProcessChart')[2]).toEqual(['/home/ana/nova.png', 30, 24, BASIC]);
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(30, 22));
    expect(chartSize()).toMatch(/^30 × /);
    expect(slider('Size (Stitches)').disabled).toBe(false);
    expect(screen.queryByTestId('kept-note')).toBeNull();
    expect(screen.getByRole('button', { name: 'Change Photo' })).toBeTruthy();
  });

  it('a chart file too large to draw is refused and the screen keeps what it had', async () => {
    renderScreen();
    await openChartFile({ Width: 1001, Height: 10, Palette: [], Cells: [] });
    expect(failedNotices()[0]).toMatch(/^A chart of 1001 × 10 stitches is too large/);
    expect(chartCanvas()).toBeNull();
  });
});

describe('editing the chart', () => {
  // 6 x 4: a red square of 2 x 2 in a green field, the top row bare.
  const field = () =>
    makeChart(6, 4, (r, c) => (r === 0 ? '' : r >= 2 && c >= 2 && c <= 3 ? '#aa0000' : '#00bb00'));
  async function withChart(lang = 'en', limits = CHART_LIMITS) {
    renderScreen(lang, limits);
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', field());
  }
  const box = () => screen.getByTestId('chart-preview');
  const key = (k, more = {}) => fireEvent.keyDown(box(), { key: k, ...more });
  const page = (k, more = {}) => fireEvent.keyDown(document.body, { key: k, ...more });
  const squareColours = () =>
    Array.from({ length: 4 }, (_, r) =>
      Array.from({ length: 6 }, (_, c) => ({ '#f6f3ea': '.', '#aa0000': 'r', '#00bb00': 'g' })[shownColour(c, r)] ?? '?').join(''),
    );
  const counts = () => within(screen.getByRole('list')).getAllByRole('listitem').map((chip) => chip.textContent);
  const toolbar = (name) => screen.getByRole('toolbar', { name });
  const status = () => screen.getByTestId('edit-status').textContent;

  it.each([
    ['en', 'Editing tools', ['Pencil', 'Fill', 'Replace', 'Eraser', 'Erase area', 'Pick', 'Backstitch', 'Half stitch', 'Quarter stitch', 'Three-quarter stitch', 'French knot', 'Bead', 'Undo', 'Redo']],
    ['pt', 'Ferramentas de edição', ['Lápis', 'Preencher', 'Substituir', 'Borracha', 'Apagar área', 'Conta-gotas', 'Ponto atrás', 'Meio ponto', 'Quarto de ponto', 'Três quartos de ponto', 'Nó francês', 'Miçanga', 'Desfazer', 'Refazer']],
  ])('a tool bar of named buttons, the pencil pressed; each tool’s key chooses it (%s)', async (lang, name, names) => {
    await withChart(lang);
    const bar = toolbar(name);
    const buttons = within(bar).getAllByRole('button');
    expect(buttons.map((b) => b.textContent)).toEqual(names);
    const pressed = () => buttons.filter((b) => b.getAttribute('aria-pressed') === 'true').map((b) => b.textContent);
    expect(pressed()).toEqual([names[0]]);
    expect(buttons[0].getAttribute('data-tip')).toMatch(/\(P\)$/);
    for (const [k, i] of [['f', 1], ['r', 2], ['e', 3], ['i', 5], ['b', 6], ['h', 7], ['q', 8], ['t', 9], ['k', 10], ['o', 11], ['p', 0]]) {
      page(k);
      expect(pressed()).toEqual([names[i]]);
    }
    fireEvent.click(buttons[4]);
    expect(pressed()).toEqual([names[4]]);
    // Undo and redo wait for something to undo or redo.
    expect(buttons[12].disabled && buttons[13].disabled).toBe(true);
    expect(buttons.slice(6, 12).map((b) => b.getAttribute('data-tip').slice(-3))).toEqual(['(B)', '(H)', '(Q)', '(T)', '(K)', '(O)']);
  });

  it('a chip click chooses its thread; the keyboard paints, the counts, label and title follow, undo and redo', async () => {
    await withChart();
    const red = screen.getByRole('button', { name: /^101Thread 1/ });
    fireEvent.click(red);
    expect(red.getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByTestId('chosen-thread').textContent).toBe('Chosen thread: 101 Thread 1');
    box().focus();
    key('ArrowDown'); // the cursor appears at the top left
    key('ArrowDown');
    key(' ');
    key('ArrowRight');
    key(' ');
    // The keyboard's square is told to screen readers, its thread as it is now.
    expect(screen.getByTestId('square-said').textContent).toBe('Column 2, row 2: 101 Thread 1');
    expect(screen.getByTestId('square-said').closest('[role="status"]')).toBeTruthy(); // polite
    expect(squareColours()).toEqual(['......', 'rrgggg', 'ggrrgg', 'ggrrgg']);
    expect(status()).toBe('1 stitch painted 101 Thread 1');
    expect(counts()).toEqual(['100Thread 012 stitches', '101Thread 16 stitches']);
    expect(document.title).toBe('• \u2068rosa.png\u2069 — tramelia');
    page('z', { ctrlKey: true });
    expect(squareColours()[1]).toBe('rggggg');
    expect(status()).toBe('Undone: 1 stitch painted 101 Thread 1');
    page('y', { ctrlKey: true });
    page('z', { ctrlKey: true, shiftKey: true }); // nothing more to redo
    expect(squareColours()[1]).toBe('rrgggg');
    expect(status()).toBe('Redone: 1 stitch painted 101 Thread 1');
    // Replace: every green stitch becomes red, and green leaves the list and the label.
    page('r');
    key('ArrowRight'); // a green square
    key(' ');
    expect(counts()).toEqual(['101Thread 118 stitches']);
    expect(screen.getByRole('img', { name: 'Chart, 6 × 4 stitches, 1 thread' })).toBeTruthy();
    // The saves send the chart as edited.
    fireEvent.click(screen.getByRole('button', { name: 'Save JPG' }));
    expect(fake.args('SaveChartImage')[0][0].Cells).toEqual([...Array(6).fill(-1), ...Array(18).fill(1)]);
  });

  it('erase area takes the clicked thread’s connected area; Shift+Space with the eraser too; fill paints it back', async () => {
    await withChart();
    box().focus();
    key('ArrowDown');
    key('ArrowDown'); // row 2, column 1: green
    fireEvent.click(screen.getByRole('button', { name: 'Erase area' }));
    key(' ');
    expect(squareColours()).toEqual(['......', '......', '..rr..', '..rr..']);
    expect(status()).toBe('14 stitches erased');
    page('z', { ctrlKey: true });
    page('e');
    key('ArrowRight');
    key('ArrowRight');
    key('ArrowDown'); // a red square
    key(' ', { shiftKey: true });
    expect(squareColours()).toEqual(['......', 'gggggg', 'gg..gg', 'gg..gg']);
    page('f');
    key(' ');
    expect(squareColours()).toEqual(['......', 'gggggg', 'gggggg', 'gggggg']);
    expect(status()).toBe('4 stitches filled with 100 Thread 0');
    // Pick: the clicked square's thread is chosen.
    page('i');
    key('ArrowUp');
    key('ArrowUp');
    key(' ');
    expect(screen.getByTestId('chosen-thread').textContent).toBe('Chosen thread: 100 Thread 0');
  });

  // The whole range as ThreadRange answers it (a few of its threads).
  const RANGE = [
    ['3865', 'Winter White', '#f9f7f1'],
    ['310', 'Black', '#000000'],
    ['413', 'Dark Pewter Gray', '#56565a'],
    ['414', 'Dark Steel Gray', '#8c8c8c'],
    ['100', 'Thread 0', '#00bb00'],
  ].map(([ID, Name, Hex]) => ({ ID, Name, Hex, R: 0, G: 0, B: 0 }));
  const search = () => screen.getByRole('combobox', { name: /^(Thread code or name|Código ou nome da linha)$/ });
  const options = () => within(screen.getByRole('listbox')).getAllByRole('option');
  const activeOption = () => document.getElementById(search().getAttribute('aria-activedescendant'))?.textContent;

  it.each([
    ['en', 'Add thread', 'DMC threads'],
    ['pt', 'Adicionar linha', 'Linhas DMC'],
  ])('Add thread searches the whole range by code or name; the keys walk it, Escape gives the button back (%s)', async (lang, name, listName) => {
    await withChart(lang);
    const add = screen.getByRole('button', { name });
    expect(add.getAttribute('aria-expanded')).toBe('false');
    fireEvent.click(add);
    expect(add.getAttribute('aria-expanded')).toBe('true');
    expect(fake.args('ThreadRange')).toEqual([['full']]);
    await settle(fake.next('ThreadRange'), 'resolve', RANGE);
    expect(document.activeElement).toBe(search());
    expect(screen.getByRole('listbox', { name: listName })).toBeTruthy();
    expect(options().map((o) => o.textContent)).toEqual(['100Thread 0', '310Black', '413Dark Pewter Gray', '414Dark Steel Gray', '3865Winter White']);
    fireEvent.change(search(), { target: { value: '41' } });
    expect(options().map((o) => o.textContent)).toEqual(['413Dark Pewter Gray', '414Dark Steel Gray']);
    expect(activeOption()).toBe('413Dark Pewter Gray');
    fireEvent.keyDown(search(), { key: 'ArrowDown' });
    fireEvent.keyDown(search(), { key: 'ArrowDown' }); // stays on the last
    expect(activeOption()).toBe('414Dark Steel Gray');
    expect(options().map((o) => o.getAttribute('aria-selected'))).toEqual(['false', 'true']);
    fireEvent.keyDown(search(), { key: 'ArrowUp' });
    expect(activeOption()).toBe('413Dark Pewter Gray');
    fireEvent.change(search(), { target: { value: 'gray' } });
    expect(options()).toHaveLength(2);
    fireEvent.change(search(), { target: { value: 'zzz' } });
    expect(within(screen.getByRole('listbox')).queryAllByRole('option')).toHaveLength(0);
    expect(screen.getByText(lang === 'pt' ? 'Nenhuma linha com esse código ou nome.' : 'No thread has that code or name.')).toBeTruthy();
    fireEvent.keyDown(search(), { key: 'Enter' }); // nothing to take
    fireEvent.keyDown(search(), { key: 'Escape' });
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(document.activeElement).toBe(add);
    expect(add.getAttribute('aria-expanded')).toBe('false');
    expect(counts()).toHaveLength(2);
    // Opened again, the range is not asked for twice, and the search starts afresh.
    fireEvent.click(add);
    expect(fake.count('ThreadRange')).toBe(1);
    expect(search().value).toBe('');
    expect(options()).toHaveLength(5);
  });

  it('an added thread is chosen and listed without stitches, paints, and leaves the list when another is chosen unused', async () => {
    await withChart();
    fireEvent.click(screen.getByRole('button', { name: 'Add thread' }));
    await settle(fake.next('ThreadRange'), 'resolve', RANGE);
    fireEvent.change(search(), { target: { value: 'dmc 413' } });
    fireEvent.keyDown(search(), { key: 'Enter' });
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Add thread' }));
    expect(screen.getByTestId('chosen-thread').textContent).toBe('Chosen thread: 413 Dark Pewter Gray');
    expect(counts()).toEqual(['100Thread 014 stitches', '101Thread 14 stitches', '413Dark Pewter Gray0 stitches']);
    const chip413 = screen.getByRole('button', { name: /^413Dark Pewter Gray/ });
    expect(chip413.getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByRole('heading', { level: 3 }).textContent).toBe('DMC Palette Used (3 colors)');
    // Painted: it joins the palette, and the saves send it.
    box().focus();
    key('ArrowDown');
    key('ArrowDown');
    key(' ');
    expect(status()).toBe('1 stitch painted 413 Dark Pewter Gray');
    expect(counts()).toEqual(['100Thread 013 stitches', '101Thread 14 stitches', '413Dark Pewter Gray1 stitch']);
    fireEvent.click(screen.getByRole('button', { name: 'Save JPG' }));
    const sent = fake.args('SaveChartImage')[0][0];
    expect(sent.Palette.map((e) => e.ID)).toEqual(['100', '101', '413']);
    expect(sent.Palette[2]).toEqual({ ID: '413', Name: 'Dark Pewter Gray', Hex: '#56565a', R: 0, G: 0, B: 0, Brand: 'DMC' });
    expect(sent.Cells.filter((c) => c === 2)).toHaveLength(1);
    await settle(fake.next('SaveChartImage'), 'resolve', '');
    // Undone: out of the palette, still chosen and listed; the status still names it.
    page('z', { ctrlKey: true });
    expect(status()).toBe('Undone: 1 stitch painted 413 Dark Pewter Gray');
    expect(counts()).toEqual(['100Thread 014 stitches', '101Thread 14 stitches', '413Dark Pewter Gray0 stitches']);
    expect(screen.getByTestId('chosen-thread').textContent).toBe('Chosen thread: 413 Dark Pewter Gray');
    // A thread the chart has already is chosen, not added twice.
    fireEvent.click(screen.getByRole('button', { name: 'Add thread' }));
    fireEvent.change(search(), { target: { value: '100' } });
    fireEvent.keyDown(search(), { key: 'Enter' });
    expect(counts()).toEqual(['100Thread 014 stitches', '101Thread 14 stitches']);
    expect(screen.getByRole('button', { name: /^100Thread 0/ }).getAttribute('aria-pressed')).toBe('true');
    page('f');
    key(' '); // its own thread already: no step
    expect(status()).toBe('Undone: 1 stitch painted 413 Dark Pewter Gray');
    page('e');
    key(' ');
    page('p');
    key(' ');
    expect(status()).toBe('1 stitch painted 100 Thread 0');
    fireEvent.click(screen.getByRole('button', { name: 'Save JPG' }));
    expect(fake.args('SaveChartImage')[1][0].Palette.map((e) => e.ID)).toEqual(['100', '101']);
  });

  // Adds the first thread the search finds for `code` through `adder` (Add thread, the range
  // asked for the first time) and paints the square under the keyboard's with it.
  async function paintWithAdded(adder, code) {
    fireEvent.click(adder);
    await settle(fake.next('ThreadRange'), 'resolve', RANGE);
    fireEvent.change(search(), { target: { value: code } });
    fireEvent.click(options()[0]);
    box().focus();
    key('ArrowDown');
    key(' ');
  }

  // The palette's limit is the one the native side told: a full palette takes no new thread
  // until an undo takes the last one out again.
  it.each([
    ['en', 'Add thread', 'A chart holds at most 3 threads, and this one has them all'],
    ['pt', 'Adicionar linha', 'Um gráfico tem no máximo 3 linhas, e este já tem todas'],
  ])('Add thread waits while the palette holds as many threads as a chart may (%s)', async (lang, name, full) => {
    await withChart(lang, { ...CHART_LIMITS, Entries: 3 });
    const adder = () => screen.getByRole('button', { name });
    expect(adder().disabled).toBe(false);
    await paintWithAdded(adder(), '414');
    expect(adder().disabled).toBe(true);
    expect(adder().getAttribute('data-tip')).toBe(full);
    page('z', { ctrlKey: true });
    expect(adder().disabled).toBe(false);
    expect(adder().getAttribute('data-tip')).toBeNull();
  });

  it('the chip of a painted added thread, chosen by a click, stays chosen when its first stitch is undone', async () => {
    await withChart();
    await paintWithAdded(screen.getByRole('button', { name: 'Add thread' }), '414');
    fireEvent.click(screen.getByRole('button', { name: /^414Dark Steel Gray/ }));
    page('z', { ctrlKey: true });
    expect(screen.getByTestId('chosen-thread').textContent).toBe('Chosen thread: 414 Dark Steel Gray');
    key(' ');
    expect(status()).toBe('1 stitch painted 414 Dark Steel Gray');
    expect(counts()).toContain('414Dark Steel Gray1 stitch');
    // Another chip chosen: the added thread, painted, stays listed by its stitch.
    fireEvent.click(screen.getByRole('button', { name: /^100Thread 0/ }));
    expect(counts()).toHaveLength(3);
  });

  it('a range that cannot be read says so and closes the search', async () => {
    await withChart();
    fireEvent.click(screen.getByRole('button', { name: 'Add thread' }));
    await settle(fake.next('ThreadRange'), 'reject', 'bridge: no such operation');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(failedNotices()).toEqual(['The thread list could not be read.\nbridge: no such operation']);
    fireEvent.click(screen.getByRole('button', { name: 'Add thread' }));
    expect(fake.count('ThreadRange')).toBe(2);
  });

  it('a width change after an edit asks first: Cancel keeps the edits and the width, Discard converts', async () => {
    await withChart('pt');
    box().focus();
    key('ArrowDown');
    key('ArrowDown');
    page('e');
    key(' ');
    move('Tamanho (Pontos)', 60);
    const question = screen.getByRole('alertdialog', { name: 'Substituir o gráfico editado?' });
    expect(within(question).getAllByRole('button').map((b) => b.textContent)).toEqual(['Salvar', 'Descartar', 'Cancelar']);
    fireEvent.click(within(question).getByRole('button', { name: 'Cancelar' }));
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(slider('Tamanho (Pontos)').value).toBe('80');
    await wait(500);
    expect(fake.count('ProcessChart')).toBe(1);
    expect(squareColours()[1]).toBe('.ggggg');
    move('Tamanho (Pontos)', 60);
    fireEvent.click(screen.getByRole('button', { name: 'Descartar' }));
    expect(slider('Tamanho (Pontos)').value).toBe('60');
    await wait(500);
    expect(fake.args('ProcessChart')[1]).toEqual([PATH, 60, 24, BASIC]);
  });

  it('Save in the question saves the chart file first, then opens the chart; a cancelled save keeps all', async () => {
    await withChart();
    box().focus();
    key('ArrowDown');
    key('ArrowDown');
    page('e');
    key(' ');
    fireEvent.click(screen.getByRole('button', { name: 'Open Chart' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await settle(fake.next('SaveChartFile'), 'resolve', '');
    expect(fake.count('OpenChartFile')).toBe(0);
    expect(document.title).toMatch(/^• /);
    fireEvent.click(screen.getByRole('button', { name: 'Open Chart' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(fake.args('SaveChartFile')[1][0].Cells[6]).toBe(-1);
    await settle(fake.next('SaveChartFile'), 'resolve', '/home/ana/rosa.oxs');
    expect(document.title).toBe('\u2068rosa.png\u2069 — tramelia');
    expect(fake.count('OpenChartFile')).toBe(1);
  });
});

describe('the chart’s details', () => {
  it.each([
    ['en', 'Details', 'Title', 'Designer', 'Copyright', 'Done'],
    ['pt', 'Detalhes', 'Título', 'Designer', 'Direitos autorais', 'Concluir'],
  ])('are typed in a small form, marked unsaved and sent with the chart (%s)', async (lang, open, title, designer, copyright, done) => {
    renderScreen(lang);
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(4, 3));
    fireEvent.click(screen.getByRole('button', { name: open }));
    const form = screen.getByRole('dialog');
    expect(screen.getByRole('textbox', { name: title }).value).toBe('rosa.png');
    fireEvent.change(screen.getByRole('textbox', { name: title }), { target: { value: 'Rosa vermelha' } });
    fireEvent.change(screen.getByRole('textbox', { name: designer }), { target: { value: 'Ana' } });
    // A letter typed is a letter, not a tool's shortcut.
    fireEvent.keyDown(screen.getByRole('textbox', { name: copyright }), { key: 'f' });
    fireEvent.change(screen.getByRole('textbox', { name: copyright }), { target: { value: '© 2026 Ana' } });
    fireEvent.click(within(form).getByRole('button', { name: done }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.title).toBe('• \u2068Rosa vermelha\u2069 — tramelia');
    expect(screen.getByRole('button', { name: lang === 'pt' ? 'Lápis' : 'Pencil' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.keyDown(document.body, { key: 's', ctrlKey: true });
    expect(fake.args('SaveChartFile')[0][0]).toMatchObject({ Title: 'Rosa vermelha', Designer: 'Ana', Copyright: '© 2026 Ana' });
    await settle(fake.next('SaveChartFile'), 'resolve', '/home/ana/rosa.oxs');
    expect(document.title).toBe('\u2068Rosa vermelha\u2069 — tramelia');
    // Cancel changes nothing.
    fireEvent.click(screen.getByRole('button', { name: open }));
    fireEvent.change(screen.getByRole('textbox', { name: title }), { target: { value: 'x' } });
    fireEvent.click(screen.getByRole('button', { name: lang === 'pt' ? 'Cancelar' : 'Cancel' }));
    expect(document.title).toBe('\u2068Rosa vermelha\u2069 — tramelia');
  });
  it.each([
    ['en', 'Details', 'Title', 'Designer', 'Done',
      'Title holds the control character U+001B, which a chart file cannot keep.',
      'Designer holds U+FFFE, which is not a character and a chart file cannot keep.'],
    ['pt', 'Detalhes', 'Título', 'Designer', 'Concluir',
      'Título tem o caractere de controle U+001B, que um arquivo de gráfico não guarda.',
      'Designer tem U+FFFE, que não é um caractere e um arquivo de gráfico não guarda.'],
  ])('name a character a chart file cannot keep and wait until it is gone (%s)', async (lang, open, title, designer, done, control, nonCharacter) => {
    renderScreen(lang);
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(4, 3));
    fireEvent.click(screen.getByRole('button', { name: open }));
    const form = screen.getByRole('dialog');
    fireEvent.change(screen.getByRole('textbox', { name: title }), { target: { value: 'Rosa\u001b[1m' } });
    fireEvent.change(screen.getByRole('textbox', { name: designer }), { target: { value: 'Ana\ufffe' } });
    expect(within(form).getAllByRole('alert').map((a) => a.textContent)).toEqual([control, nonCharacter]);
    expect(screen.getByRole('textbox', { name: title }).getAttribute('aria-invalid')).toBe('true');
    const doneButton = within(form).getByRole('button', { name: done });
    expect(doneButton.disabled).toBe(true);
    fireEvent.submit(form);
    expect(screen.getByRole('dialog')).toBe(form);
    // Tabs and line breaks are kept; once the others are gone the details are taken.
    fireEvent.change(screen.getByRole('textbox', { name: title }), { target: { value: 'Rosa\tvermelha' } });
    fireEvent.change(screen.getByRole('textbox', { name: designer }), { target: { value: 'Ana' } });
    expect(within(form).queryAllByRole('alert')).toEqual([]);
    fireEvent.click(doneButton);
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.keyDown(document.body, { key: 's', ctrlKey: true });
    expect(fake.args('SaveChartFile')[0][0]).toMatchObject({ Title: 'Rosa\tvermelha', Designer: 'Ana' });
  });
  // The limit is the one the native side told, counted in the bytes its chart file writes.
  it.each([
    ['en', 'Details', 'Copyright', 'Copyright is too long for a chart file: 4098 bytes, at most 4096.'],
    ['pt', 'Detalhes', 'Direitos autorais', 'Direitos autorais é longo demais para um arquivo de gráfico: 4098 bytes, no máximo 4096.'],
  ])('names a text longer than a chart file keeps and waits until it fits (%s)', async (lang, open, field, long) => {
    renderScreen(lang);
    await openPhoto();
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(4, 3));
    fireEvent.click(screen.getByRole('button', { name: open }));
    const form = screen.getByRole('dialog');
    const input = screen.getByRole('textbox', { name: field });
    fireEvent.change(input, { target: { value: '©'.repeat(2049) } });
    expect(within(form).getAllByRole('alert').map((a) => a.textContent)).toEqual([long]);
    expect(within(form).getByRole('button', { name: lang === 'pt' ? 'Concluir' : 'Done' }).disabled).toBe(true);
    fireEvent.change(input, { target: { value: '©'.repeat(2048) } });
    expect(within(form).queryAllByRole('alert')).toEqual([]);
    fireEvent.submit(form);
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
