import React from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import MainScreen from '../../src/components/MainScreen.jsx';
import { windowKey } from '../../src/hooks/usePageKeys.js';
import { CHART_LIMITS, installHost, makeChart } from './fakeHost.js';

// The window's keys and their panel, Save and Save As, the file the program starts with, a
// chart file's own settings, and the tools' traps.

const PATH = '/home/ana/rosa.png';
const URL_ = 'data:image/png;base64,AAAA';

let fake;
beforeEach(() => {
  vi.useFakeTimers();
  fake = installHost();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.useRealTimers());

const flush = () => act(async () => {});
const settle = async (call, how, value) => {
  await act(async () => call[how](value));
};
const renderScreen = (language = 'en') => render(<MainScreen initialLanguage={language} limits={CHART_LIMITS} />);
const page = (key, more = {}) => fireEvent.keyDown(document.body, { key, ...more });
const slider = (name) => screen.getByRole('slider', { name });
const chips = () => within(screen.getByRole('list')).getAllByRole('listitem').map((chip) => chip.textContent);
const notice = () =>
  [...screen.getByTestId('notices-failed').querySelectorAll('.notice')].map((n) =>
    [...n.querySelectorAll('.notice-text, .notice-detail')].map((p) => p.textContent).join('\n'),
  );

async function withPhotoChart(chart = makeChart(6, 4)) {
  renderScreen();
  fireEvent.click(screen.getByRole('button', { name: 'Open Photo' }));
  await settle(fake.next('PickFile'), 'resolve', PATH);
  await settle(fake.next('GetImageBase64'), 'resolve', URL_);
  await settle(fake.next('ProcessChart'), 'resolve', chart);
}

describe('the window’s keys', () => {
  it.each([
    [{ key: 'o', ctrlKey: true }, 'openPhoto'],
    [{ key: 'O', ctrlKey: true, shiftKey: true }, 'openChart'],
    [{ key: 's', ctrlKey: true }, 'saveChartFile'],
    [{ key: 'S', ctrlKey: true, shiftKey: true }, 'saveChartAs'],
    [{ key: 'q', ctrlKey: true }, 'close'],
    [{ key: 'F1' }, 'keys'],
    [{ key: '?', ctrlKey: true, shiftKey: true }, 'keys'],
    [{ key: '/', ctrlKey: true, shiftKey: true }, 'keys'],
    [{ key: 'o' }, ''],
    [{ key: 'q', ctrlKey: true, shiftKey: true }, ''],
    [{ key: 'F1', ctrlKey: true }, ''],
  ])('%o is %s', (event, action) => {
    expect(windowKey({ ctrlKey: false, shiftKey: false, ...event })).toBe(action);
  });

  it('open a photo and a chart file, save as and close the window asking first', async () => {
    await withPhotoChart();
    page('o', { ctrlKey: true });
    expect(fake.count('PickFile')).toBe(2);
    await settle(fake.next('PickFile'), 'resolve', '');
    page('O', { ctrlKey: true, shiftKey: true });
    expect(fake.count('OpenChartFile')).toBe(1);
    await settle(fake.next('OpenChartFile'), 'resolve', null);
    page('S', { ctrlKey: true, shiftKey: true });
    expect(fake.args('SaveChartAs')).toEqual([[expect.objectContaining({ Width: 6, Height: 4 }), '']]);
    await settle(fake.next('SaveChartAs'), 'resolve', '/home/ana/rosa.oxs');
    // The chart belongs to that file now: Save writes it, Save As asks again.
    fireEvent.click(screen.getByRole('button', { name: 'Save Chart' }));
    expect(fake.args('SaveChartFile')[0][1]).toBe('/home/ana/rosa.oxs');
    await settle(fake.next('SaveChartFile'), 'resolve', '/home/ana/rosa.oxs');
    fireEvent.click(screen.getByRole('button', { name: 'Save Chart As…' }));
    expect(fake.args('SaveChartAs')[1][1]).toBe('/home/ana/rosa.oxs');
    await settle(fake.next('SaveChartAs'), 'resolve', '');
    page('q', { ctrlKey: true });
    expect(fake.count('RequestClose')).toBe(1);
    expect(fake.count('CloseWindow')).toBe(0);
  });

  it('a new photo’s chart has no file: Save asks again', async () => {
    await withPhotoChart();
    fireEvent.click(screen.getByRole('button', { name: 'Save Chart' }));
    await settle(fake.next('SaveChartFile'), 'resolve', '/home/ana/rosa.oxs');
    fireEvent.click(screen.getByRole('button', { name: 'Change Photo' }));
    await settle(fake.next('PickFile'), 'resolve', '/home/ana/lirio.png');
    await settle(fake.next('GetImageBase64'), 'resolve', URL_);
    await settle(fake.next('ProcessChart'), 'resolve', makeChart(5, 5));
    page('s', { ctrlKey: true });
    expect(fake.args('SaveChartFile')[1][1]).toBe('');
  });

  it.each([
    ['en', 'Tramelia’s keys', 'Save the chart in a new file', 'Erase the whole area under the square, whatever the tool'],
    ['pt', 'Teclas do Tramelia', 'Salvar o gráfico num novo arquivo', 'Apagar a área inteira sob o quadrado, com qualquer ferramenta'],
  ])('F1 lists every key in the page’s language; Escape closes it and the keyboard goes back (%s)', async (lang, title, saveAs, eraseArea) => {
    renderScreen(lang);
    const open = screen.getByRole('button', { name: lang === 'pt' ? 'Abrir Foto' : 'Open Photo' });
    open.focus();
    page('F1');
    const panel = screen.getByRole('dialog', { name: title });
    const rows = [...panel.querySelectorAll('.keys-row')].map((row) => row.textContent);
    expect(rows).toContain(`Ctrl+Shift+S${saveAs}`);
    expect(rows).toContain(`Shift+Space${eraseArea}`);
    for (const k of ['Ctrl+O', 'Ctrl+Shift+O', 'Ctrl+S', 'Ctrl+Q', 'F1', 'Ctrl+Z', 'Ctrl+Y', 'Enter'])
      expect(within(panel).getAllByText(k).length).toBeGreaterThan(0);
    // Nothing behind it takes the window's keys meanwhile.
    page('o', { ctrlKey: true });
    expect(fake.count('PickFile')).toBe(0);
    page('Escape');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(open);
    page('?', { ctrlKey: true, shiftKey: true });
    expect(screen.getByRole('dialog', { name: title })).toBeTruthy();
  });
});

describe('the file the program starts with', () => {
  it('a photo opens as Open Photo opens it', async () => {
    fake.host.App.StartFile.mockImplementation(() => Promise.resolve({ Photo: PATH }));
    renderScreen();
    await flush();
    expect(fake.args('GetImageBase64')).toEqual([[PATH]]);
    await settle(fake.next('GetImageBase64'), 'resolve', URL_);
    expect(fake.args('ProcessChart')[0][0]).toBe(PATH);
  });

  it('a chart file shows with its own settings, in its key’s order, named by its file', async () => {
    const chart = makeChart(36, 2, (r, c) => ['#ffffff', '#aa0000', '#000000'][c % 3], {
      Title: 'rosa.png',
      Origin: { Photo: 'rosa.png', Width: 36, ColorLimit: 24, Options: { threads: 'basic', match: 'rgb', cleanup: true } },
    });
    chart.Palette = [
      { ...chart.Palette[0], ID: 'BLANC', Name: 'White' },
      { ...chart.Palette[1], ID: '321', Name: 'Christmas Red' },
      { ...chart.Palette[2], ID: '310', Name: 'Black' },
    ];
    fake.host.App.StartFile.mockImplementation(() => Promise.resolve({ Chart: { Path: '/home/ana/Rosa.oxs', Document: chart } }));
    renderScreen();
    await flush();
    expect(slider('Size (Stitches)').value).toBe('36');
    // Its three threads, not the limit of 24 it was made under.
    expect(slider('DMC Colors Qty').value).toBe('3');
    expect(slider('Size (Stitches)').disabled).toBe(true);
    expect(screen.getByRole('checkbox', { name: 'Clean up single stitches' }).checked).toBe(true);
    expect(chips().map((c) => /^(BLANC|\d+)/.exec(c)[1])).toEqual(['BLANC', '310', '321']);
    expect(document.title).toBe('\u2068Rosa.oxs\u2069 — tramelia');
    // The next photo's chart is made with the photo's own choices.
    fireEvent.click(screen.getByRole('button', { name: 'Open Photo' }));
    await settle(fake.next('PickFile'), 'resolve', PATH);
    await settle(fake.next('GetImageBase64'), 'resolve', URL_);
    expect(fake.args('ProcessChart')[0].slice(0, 3)).toEqual([PATH, 80, 24]);
  });

  it('a chart file that cannot be read is told as Open Chart tells it', async () => {
    fake.host.App.StartFile.mockImplementation(() => Promise.reject('open /home/ana/x.oxs: No such file or directory'));
    renderScreen();
    await flush();
    expect(notice()).toEqual([
      'The chart could not be opened. This file or folder does not exist.\nopen /home/ana/x.oxs: No such file or directory',
    ]);
  });
});

it.each([
  ['en', 'The chart could not be opened. This is a picture, not a chart file: open it with Open Photo.'],
  ['pt', 'Não foi possível abrir o gráfico. Isto é uma imagem, não um arquivo de gráfico: abra com “Abrir Foto”.'],
])('a picture taken for a chart file says what to do, the reader’s reason below (%s)', async (lang, sentence) => {
  const reason = 'chart: line 1: the text is not UTF-8';
  fake.host.codes.set(reason, 'PictureNotChart');
  renderScreen(lang);
  fireEvent.click(screen.getByRole('button', { name: lang === 'pt' ? 'Abrir Gráfico' : 'Open Chart' }));
  await settle(fake.next('OpenChartFile'), 'reject', reason);
  expect(notice()).toEqual([`${sentence}\n${reason}`]);
});

describe('tools without traps', () => {
  // 6 x 4: the top row bare, a red square in a green field.
  const field = () => makeChart(6, 4, (r, c) => (r === 0 ? '' : r >= 2 && c >= 2 && c <= 3 ? '#aa0000' : '#00bb00'));
  const box = () => screen.getByTestId('chart-preview');
  const pressed = () =>
    within(screen.getByRole('toolbar', { name: 'Editing tools' }))
      .getAllByRole('button')
      .filter((b) => b.getAttribute('aria-pressed') === 'true')
      .map((b) => b.textContent);
  const RANGE = [
    ['310', 'Black', '#000000'],
    ['413', 'Dark Pewter Gray', '#565656'],
  ].map(([ID, Name, Hex]) => ({ ID, Name, Hex, R: 0, G: 0, B: 0 }));
  const search = () => screen.getByRole('combobox', { name: 'Thread code or name' });
  const options = () => within(screen.getByRole('listbox')).getAllByRole('option').map((o) => o.textContent);

  it('adding a thread while Pick is chosen chooses the Pencil', async () => {
    await withPhotoChart(field());
    page('i');
    expect(pressed()).toEqual(['Pick']);
    fireEvent.click(screen.getByRole('button', { name: 'Add thread' }));
    await settle(fake.next('ThreadRange'), 'resolve', RANGE);
    fireEvent.change(search(), { target: { value: '310' } });
    fireEvent.keyDown(search(), { key: 'Enter' });
    expect(pressed()).toEqual(['Pencil']);
  });

  it.each([['p'], ['f'], ['r'], ['i']])('Shift+Space erases the area under the square with the tool %s', async (tool) => {
    await withPhotoChart(field());
    page(tool);
    box().focus();
    fireEvent.keyDown(box(), { key: 'ArrowDown' });
    fireEvent.keyDown(box(), { key: 'ArrowDown' });
    fireEvent.keyDown(box(), { key: 'ArrowRight' });
    fireEvent.keyDown(box(), { key: ' ', shiftKey: true });
    expect(screen.getByTestId('edit-status').textContent).toMatch(/^14 stitches erased/);
  });

  it('Add thread follows the heading for the keyboard, before the chips', async () => {
    await withPhotoChart(field());
    const add = screen.getByRole('button', { name: 'Add thread' });
    const firstChip = within(screen.getByRole('list')).getAllByRole('button')[0];
    expect(add.compareDocumentPosition(firstChip) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    const heading = screen.getByRole('heading', { level: 3 });
    expect(heading.compareDocumentPosition(add) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
  });

  it('a code has the chart’s own name in the search, as on its chip', async () => {
    const chart = makeChart(2, 1, (r, c) => (c === 0 ? '#545454' : '#000000'));
    chart.Palette[0] = { ...chart.Palette[0], ID: '413', Name: 'Dark Anthracite Gray' };
    chart.Palette[1] = { ...chart.Palette[1], ID: '310', Name: 'Black' };
    await withPhotoChart(chart);
    fireEvent.click(screen.getByRole('button', { name: 'Add thread' }));
    await settle(fake.next('ThreadRange'), 'resolve', RANGE);
    fireEvent.change(search(), { target: { value: '413' } });
    expect(options()).toEqual(['413Dark Anthracite Gray']);
    fireEvent.change(search(), { target: { value: 'pewter' } });
    expect(within(screen.getByRole('listbox')).queryAllByRole('option')).toHaveLength(0);
  });
});
