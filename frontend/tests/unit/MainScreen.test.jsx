import React from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import MainScreen from '../../src/components/MainScreen.jsx';
import { installHost, makeChart } from './fakeHost.js';

const PATH = '/home/ana/rosa.png';
const URL_ = 'data:image/png;base64,AAAA';

let fake;
let logged;
beforeEach(() => {
  vi.useFakeTimers();
  fake = installHost();
  logged = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.useRealTimers());

const flush = () => act(async () => {});
const settle = async (call, how, value) => {
  await act(async () => call[how](value));
};
const wait = (ms) => act(async () => vi.advanceTimersByTime(ms));

function renderScreen(language = 'en') {
  return render(<MainScreen initialLanguage={language} />);
}

const slider = (name) => screen.getByRole('slider', { name });
const move = (name, value) => fireEvent.change(slider(name), { target: { value: String(value) } });

// Opens PATH through the button; leaves its first conversion pending.
async function openPhoto(path = PATH) {
  fireEvent.click(screen.getByRole('button', { name: /Open Photo|Change Photo|Abrir Foto|Trocar Foto/ }));
  await settle(fake.next('PickFile'), 'resolve', path);
  await settle(fake.next('GetImageBase64'), 'resolve', URL_);
}

const chartWidth = () => screen.getByTestId('stitch-grid').style.gridTemplateColumns;

describe('opening a photo', () => {
  it('shows the photo, the paper selector and save, and converts at once with 80 and 24', async () => {
    renderScreen();
    expect(screen.getByText('No image')).toBeTruthy();
    expect(screen.getByText('Waiting for image')).toBeTruthy();
    expect(screen.queryByRole('combobox')).toBeNull();
    await openPhoto();
    expect(fake.host.App.GetImageBase64).toHaveBeenCalledWith(PATH);
    expect(screen.getByRole('img', { name: 'Original' }).getAttribute('src')).toBe(URL_);
    expect(fake.args('ProcessImage')).toEqual([[PATH, 80, 24]]);
    expect(screen.getByText('Processing...')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Change Photo' })).toBeTruthy();
    expect(screen.getByRole('combobox', { name: 'A4 Paper (300 DPI)' })).toBeTruthy();
    await settle(fake.next('ProcessImage'), 'resolve', makeChart(20, 15));
    expect(screen.queryByText('Processing...')).toBeNull();
    expect(document.querySelectorAll('.stitch-pixel')).toHaveLength(300);
  });

  it('changes nothing when the dialog is cancelled', async () => {
    renderScreen();
    fireEvent.click(screen.getByRole('button', { name: 'Open Photo' }));
    await settle(fake.next('PickFile'), 'resolve', '');
    await wait(1000);
    expect(screen.getByRole('button', { name: 'Open Photo' })).toBeTruthy();
    expect(fake.count('GetImageBase64') + fake.count('ProcessImage')).toBe(0);
    expect(screen.queryByRole('combobox')).toBeNull();
  });

  it('keeps the first chart, without progress text, until the second photo is converted', async () => {
    renderScreen();
    await openPhoto();
    await settle(fake.next('ProcessImage'), 'resolve', makeChart(16, 12));
    await openPhoto('/home/ana/outra.jpg');
    expect(fake.args('ProcessImage')[1]).toEqual(['/home/ana/outra.jpg', 80, 24]);
    expect(screen.queryByText('Processing...')).toBeNull();
    expect(chartWidth()).toBe('repeat(16, var(--zoom))');
    await settle(fake.next('ProcessImage'), 'resolve', makeChart(30, 20));
    expect(chartWidth()).toBe('repeat(30, var(--zoom))');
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
    expect(fake.args('ProcessImage')).toEqual([['/home/ana/nova.png', 80, 24]]);
  });
});

describe('settle pause', () => {
  it('dragging the width from 80 to 120 converts once, 500 ms after the last step', async () => {
    renderScreen();
    await openPhoto();
    await settle(fake.next('ProcessImage'), 'resolve', makeChart(16, 12));
    move('DMC Colors Qty', 30);
    for (let w = 81; w <= 120; w++) {
      move('Size (Stitches)', w);
      await wait(100);
    }
    expect(fake.count('ProcessImage')).toBe(1);
    await wait(399);
    expect(fake.count('ProcessImage')).toBe(1);
    await wait(1);
    expect(fake.args('ProcessImage')[1]).toEqual([PATH, 120, 30]);
    await wait(2000);
    expect(fake.count('ProcessImage')).toBe(2);
  });

  it.each([
    ['width before a photo', () => move('Size (Stitches)', 100), false],
    ['colours before a photo', () => move('DMC Colors Qty', 10), false],
    ['zoom', () => move('Stitch Zoom', 20), true],
    ['paper', () => fireEvent.change(screen.getByRole('combobox'), { target: { value: 'A3' } }), true],
    ['language', () => fireEvent.click(screen.getByTitle('Trocar Idioma / Change Language')), true],
  ])('%s starts no conversion', async (_, change, withPhoto) => {
    renderScreen();
    if (withPhoto) {
      await openPhoto();
      await settle(fake.next('ProcessImage'), 'resolve', makeChart(16, 12));
    }
    const before = fake.count('ProcessImage');
    change();
    await wait(2000);
    expect(fake.count('ProcessImage')).toBe(before);
  });

  it('converts the photo that is current when the pause ends', async () => {
    renderScreen();
    await openPhoto();
    move('Size (Stitches)', 50);
    await wait(200);
    await openPhoto('/home/ana/nova.png');
    await wait(300);
    expect(fake.args('ProcessImage')).toEqual([
      [PATH, 80, 24],
      ['/home/ana/nova.png', 50, 24],
      ['/home/ana/nova.png', 50, 24],
    ]);
  });
});

describe('overlapping conversions', () => {
  it('shows the answer to the latest request and drops a later answer to an older one', async () => {
    renderScreen();
    await openPhoto();
    const first = fake.next('ProcessImage');
    move('Size (Stitches)', 40);
    await wait(500);
    const second = fake.next('ProcessImage');
    await settle(first, 'resolve', makeChart(16, 12));
    expect(screen.queryByTestId('stitch-grid')).toBeNull();
    expect(screen.getByText('Processing...')).toBeTruthy();
    await settle(second, 'resolve', makeChart(40, 30));
    expect(chartWidth()).toBe('repeat(40, var(--zoom))');
    expect(screen.queryByText('Processing...')).toBeNull();
  });

  it('keeps the newer chart when the older request answers last', async () => {
    renderScreen();
    await openPhoto();
    const first = fake.next('ProcessImage');
    move('Size (Stitches)', 40);
    await wait(500);
    await settle(fake.next('ProcessImage'), 'resolve', makeChart(40, 30));
    await settle(first, 'resolve', makeChart(16, 12));
    expect(chartWidth()).toBe('repeat(40, var(--zoom))');
    expect(screen.getByRole('heading', { level: 3 }).textContent).toBe('DMC Palette Used (1 colors)');
  });
});

describe('failures are only logged', () => {
  it.each([
    ['PickFile', 'open: denied'],
    ['GetImageBase64', 'open /home/ana/rosa.png: No such file or directory'],
    ['ProcessImage', 'image: unknown format'],
  ])('%s rejecting with %j', async (operation, message) => {
    renderScreen();
    fireEvent.click(screen.getByRole('button', { name: 'Open Photo' }));
    for (const step of ['PickFile', 'GetImageBase64', 'ProcessImage']) {
      const call = fake.next(step);
      if (step === operation) {
        await settle(call, 'reject', message);
        break;
      }
      await settle(call, 'resolve', step === 'PickFile' ? PATH : URL_);
    }
    await wait(1000);
    expect(logged).toHaveBeenCalledWith(message);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.queryByTestId('stitch-grid')).toBeNull();
    expect(screen.getByText('Waiting for image')).toBeTruthy();
    const opened = operation !== 'PickFile';
    expect(screen.queryByRole('button', { name: 'Change Photo' }) !== null).toBe(opened);
    // A failed read starts no conversion; only a width or colour change does.
    expect(fake.count('ProcessImage')).toBe(operation === 'ProcessImage' ? 1 : 0);
  });

  it('a failed conversion keeps the chart that was shown', async () => {
    renderScreen();
    await openPhoto();
    await settle(fake.next('ProcessImage'), 'resolve', makeChart(16, 12));
    move('Size (Stitches)', 90);
    await wait(500);
    await settle(fake.next('ProcessImage'), 'reject', 'image: unknown format');
    expect(logged).toHaveBeenCalledWith('image: unknown format');
    expect(chartWidth()).toBe('repeat(16, var(--zoom))');
  });
});

describe('saving', () => {
  // Only the chart's width and height decide the cell size: its squares play no part here.
  const outline = (width, height) => ({ width, height, pixels: [], dmcList: [] });
  async function withChart(chart = outline(80, 60)) {
    renderScreen();
    await openPhoto();
    await settle(fake.next('ProcessImage'), 'resolve', chart);
  }
  const saveButton = () => screen.getByRole('button', { name: /Save JPG|Saving.../ });

  it('does nothing before the first chart arrives', async () => {
    renderScreen();
    await openPhoto();
    fireEvent.click(saveButton());
    await flush();
    expect(fake.count('SaveImage')).toBe(0);
  });

  it('is disabled and reads Saving... while a save runs, then comes back', async () => {
    await withChart();
    fireEvent.click(saveButton());
    expect(saveButton().textContent).toBe('Saving...');
    expect(saveButton().disabled).toBe(true);
    fireEvent.click(saveButton());
    await flush();
    expect(fake.count('SaveImage')).toBe(1);
    await settle(fake.next('SaveImage'), 'resolve', null);
    expect(saveButton().textContent).toBe('Save JPG');
    expect(saveButton().disabled).toBe(false);
  });

  it('a failed save is logged and only the button changes back', async () => {
    await withChart();
    fireEvent.click(saveButton());
    await settle(fake.next('SaveImage'), 'reject', 'create /x.jpg: Permission denied');
    expect(logged).toHaveBeenCalledWith('create /x.jpg: Permission denied');
    expect(saveButton().textContent).toBe('Save JPG');
    expect(chartWidth()).toBe('repeat(80, var(--zoom))');
    expect(screen.getByRole('button', { name: 'Change Photo' })).toBeTruthy();
  });

  it.each([
    ['A4', 80, 60, null, 43],
    ['A4', 80, 80, null, 31],
    ['A3', 80, 100, null, 43],
    ['SCREEN', 80, 60, 4, 8],
  ])('%s with a %ix%i chart (zoom %s) sends cell size %i', async (paper, w, h, zoom, size) => {
    await withChart(outline(w, h));
    fireEvent.change(screen.getByRole('combobox'), { target: { value: paper } });
    if (zoom) move('Stitch Zoom', zoom);
    fireEvent.click(saveButton());
    expect(fake.args('SaveImage')).toEqual([[PATH, 80, 24, size]]);
  });

  it('sizes cells from the chart on screen, sends the current width', async () => {
    await withChart(outline(80, 60));
    move('Size (Stitches)', 160);
    fireEvent.click(saveButton());
    expect(fake.args('SaveImage')).toEqual([[PATH, 160, 24, 43]]);
  });
});

describe('chart grid', () => {
  async function showChart(chart) {
    renderScreen();
    await openPhoto();
    await settle(fake.next('ProcessImage'), 'resolve', chart);
    return screen.getByTestId('stitch-grid');
  }
  const columnsWith = (grid, cls) =>
    [...grid.querySelectorAll('.stitch-pixel')]
      .slice(0, Number(/repeat\((\d+)/.exec(grid.style.gridTemplateColumns)[1]))
      .map((el, i) => (el.classList.contains(cls) ? i + 1 : 0))
      .filter(Boolean);

  it.each([
    [25, [10, 20]],
    [30, [10, 20, 30]],
    [9, []],
  ])('%i columns carry major lines after %j', async (width, cols) => {
    const grid = await showChart(makeChart(width, 3));
    expect(columnsWith(grid, 'major-grid-x')).toEqual(cols);
  });

  it('marks rows that are multiples of 10 and titles each square from 1', async () => {
    const hexAt = (r, c) => `#${(r * 16 + c).toString(16).padStart(6, '0')}`;
    const grid = await showChart(makeChart(12, 21, hexAt));
    const squares = grid.querySelectorAll('.stitch-pixel');
    expect(squares).toHaveLength(12 * 21);
    const rowsY = [...squares].map((el, i) => (el.classList.contains('major-grid-y') ? Math.floor(i / 12) + 1 : 0));
    expect([...new Set(rowsY.filter(Boolean))]).toEqual([10, 20]);
    const sq = squares[9 * 12 + 9]; // row 10, column 10
    expect(sq.getAttribute('title')).toBe(`X: 10, Y: 10 - Hex: ${hexAt(9, 9)}`);
    expect(sq.className).toBe('stitch-pixel major-grid-x major-grid-y');
    expect(sq.style.backgroundColor).toBe('rgb(0, 0, 153)');
    expect(squares[0].getAttribute('title')).toBe('X: 1, Y: 1 - Hex: #000000');
  });

  it('a zoom change resizes through one variable and keeps every square node', async () => {
    const grid = await showChart(makeChart(20, 15));
    const squaresOf = (g) => [...g.querySelectorAll('.stitch-pixel')];
    const before = squaresOf(grid);
    expect(before).toHaveLength(20 * 15);
    const attrs = before.map((el) => el.outerHTML).join('');
    expect(grid.style.getPropertyValue('--zoom')).toBe('10px');
    move('Stitch Zoom', 25);
    expect(screen.getByText('25px')).toBeTruthy();
    expect(grid.style.getPropertyValue('--zoom')).toBe('25px');
    expect(grid.style.gridTemplateRows).toBe('repeat(15, var(--zoom))');
    const after = squaresOf(screen.getByTestId('stitch-grid'));
    expect(after.every((el, i) => el === before[i])).toBe(true);
    expect(after.map((el) => el.outerHTML).join('')).toBe(attrs);
    expect(fake.count('ProcessImage')).toBe(1);
  });

  it('a new chart replaces every square of the old one, wide to narrow and back', async () => {
    const grid = await showChart(makeChart(30, 20, () => '#aa0000'));
    const titles = () => [...grid.querySelectorAll('.stitch-pixel')].map((el) => el.getAttribute('title'));
    for (const [width, height, hex] of [
      [12, 7, '#00bb00'],
      [30, 20, '#0000cc'],
    ]) {
      move('Size (Stitches)', width);
      await wait(500);
      await settle(fake.next('ProcessImage'), 'resolve', makeChart(width, height, () => hex));
      const shown = titles();
      expect(shown).toHaveLength(width * height);
      expect(shown[0]).toBe(`X: 1, Y: 1 - Hex: ${hex}`);
      expect(shown.at(-1)).toBe(`X: ${width}, Y: ${height} - Hex: ${hex}`);
      expect(shown.every((t) => t.endsWith(hex))).toBe(true);
      expect(grid.style.gridTemplateColumns).toBe(`repeat(${width}, var(--zoom))`);
    }
  });

  it('palette heading counts the chips', async () => {
    await showChart(makeChart(10, 10, (r, c) => ['#ff0000', '#00ff00', '#0000ff'][(r + c) % 3]));
    const card = screen.getByRole('heading', { level: 3 }).parentElement;
    expect(screen.getByRole('heading', { level: 3 }).textContent).toBe('DMC Palette Used (3 colors)');
    expect(within(card).getAllByText(/^Thread \d$/)).toHaveLength(3);
  });
});

describe('language and About panel', () => {
  it.each([
    ['pt', '🇧🇷 PT', 'Abrir Foto', 'Apoiar', 'Apoiar Projeto'],
    ['en', '🇺🇸 EN', 'Open Photo', 'Support', 'Support Project'],
  ])('%s at start: toggle %s, open button %s, corner label %s', (lang, toggle, open, label, tip) => {
    renderScreen(lang);
    expect(screen.getByTitle('Trocar Idioma / Change Language').textContent).toBe(toggle);
    expect(screen.getByRole('button', { name: open })).toBeTruthy();
    const corner = screen.getByTitle(tip);
    expect(corner.querySelector('span').textContent).toBe(label);
    expect(within(corner).getByRole('img').getAttribute('alt')).toBe('Apoiar');
    fireEvent.click(corner);
    expect(fake.host.openURL).toHaveBeenCalledWith('https://www.paypal.com/donate/?hosted_button_id=TRAMELIA');
  });

  it('the toggle switches every text at once and twice gives the start language back', async () => {
    renderScreen('pt');
    await openPhoto();
    move('Zoom do Ponto', 7);
    const toggle = screen.getByTitle('Trocar Idioma / Change Language');
    fireEvent.click(toggle);
    expect(screen.getByRole('button', { name: 'Change Photo' })).toBeTruthy();
    expect(screen.getByRole('slider', { name: 'Stitch Zoom' }).value).toBe('7');
    expect(screen.getByRole('combobox', { name: 'A4 Paper (300 DPI)' })).toBeTruthy();
    expect(screen.getByText('🧵 CROSS STITCH')).toBeTruthy();
    fireEvent.click(toggle);
    expect(screen.getByRole('button', { name: 'Trocar Foto' })).toBeTruthy();
    expect(screen.getByRole('slider', { name: 'Tamanho (Pontos)' }).value).toBe('80');
    expect(screen.getByText('Processando...')).toBeTruthy();
  });

  it('closes only through ×; links open and leave it open', () => {
    renderScreen('en');
    fireEvent.click(screen.getByRole('button', { name: 'ℹ️ About Tramelia' }));
    const panel = screen.getByRole('dialog', { name: '🧵 Tramelia — How to Use' });
    const items = within(panel).getAllByRole('listitem');
    expect(items.map((li) => li.textContent)[1]).toBe(
      'Size (Stitches) — Set how many stitches wide the pattern will be. Fewer stitches = larger and simpler pattern.',
    );
    expect(items).toHaveLength(6);
    expect(within(panel).getByRole('img').getAttribute('alt')).toBe('PayPal');
    fireEvent.click(screen.getByTestId('about-layer'));
    fireEvent.keyDown(document.body, { key: 'Escape' });
    fireEvent.keyDown(panel, { key: 'Escape' });
    for (const name of ['GitHub', 'Privacy Policy', /Support Project/]) fireEvent.click(within(panel).getByRole('button', { name }));
    expect(fake.host.openURL.mock.calls).toEqual([
      ['https://github.com/tramelia/tramelia'],
      ['https://github.com/tramelia/tramelia#privacy'],
      ['https://www.paypal.com/donate/?hosted_button_id=TRAMELIA'],
    ]);
    expect(screen.getByRole('dialog')).toBeTruthy();
    const inert = () => document.querySelectorAll('[inert]').length;
    expect(inert()).toBe(3); // header, main card, corner button
    fireEvent.click(within(panel).getByRole('button', { name: '×' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(inert()).toBe(0);
  });

  it('shows the About texts in Portuguese', () => {
    renderScreen('pt');
    fireEvent.click(screen.getByRole('button', { name: 'ℹ️ Sobre o Tramelia' }));
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('🧵 Tramelia — Como Usar');
    expect(screen.getByText('Transforme suas fotos em gráficos profissionais de ponto cruz')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Política de Privacidade' })).toBeTruthy();
  });
});
