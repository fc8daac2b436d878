// The chart's painter in a real engine: the pixels it draws, checked in headless Chromium.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { buildInto, launchChromium, serve } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
let dir;
let server;
let browser;
let page;
before(async () => {
  dir = await buildInto({ root: path.join(here, 'painter'), configFile: false, base: '/', logLevel: 'error' });
  server = await serve(dir);
  browser = await launchChromium();
  page = await browser.newPage({ viewport: { width: 1000, height: 800 } });
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.painter);
});
after(async () => {
  await browser?.close();
  server?.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

const entry = (ID, Hex) => ({ ID, Name: `T${ID}`, Hex, R: 0, G: 0, B: 0, Brand: 'DMC' });
const RED = '#aa0000';
const GREEN = '#00bb00';
const BLUE = '#2040c0';
// 25 × 23: red, a green column 3 (from 0), a blue row 4, bare square (0, 22).
function chart(width = 25, height = 23) {
  const cells = [];
  for (let r = 0; r < height; r++) for (let c = 0; c < width; c++) cells.push(c === 0 && r === height - 1 ? -1 : r === 4 ? 2 : c === 3 ? 1 : 0);
  return { width, height, palette: [entry('321', RED), entry('699', GREEN), entry('820', BLUE)], cells };
}
const make = (view, c = chart(), symbols) => page.evaluate(([ch, v, s]) => window.painter.make(ch, v, s), [c, view, symbols]);
const pixels = (x, y, w = 1, h = 1) => page.evaluate(([a, b, cw, ch]) => window.painter.pixels(a, b, cw, ch), [x, y, w, h]);
const pixel = async (x, y) => (await pixels(x, y))[0][0];
const darker = (hex) => `#${[1, 3, 5].map((i) => Math.round(parseInt(hex.slice(i, i + 2), 16) * 0.3).toString(16).padStart(2, '0')).join('')}`;
const near = (a, b, by = 2) => [1, 3, 5].every((i) => Math.abs(parseInt(a.slice(i, i + 2), 16) - parseInt(b.slice(i, i + 2), 16)) <= by);
// At zoom 10: square (c, r) covers x 9 + 11c .. 9 + 11c + 9.
const at = (c) => 9 + 11 * c;

test('known squares in their colours, the frame and gaps dark, bare fabric with its hole', async () => {
  const [w, h] = await make({ zoom: 10, width: 300, height: 270 });
  assert.deepEqual([w, h], [300, 270]);
  assert.equal(await pixel(at(0) + 5, at(0) + 5), RED);
  assert.equal(await pixel(at(3) + 5, at(0) + 5), GREEN);
  assert.equal(await pixel(at(7) + 5, at(4) + 5), BLUE);
  assert.equal(await pixel(at(3) + 5, at(4) + 5), BLUE);
  for (const [x, y] of [[0, 0], [8, 8], [at(0) + 10, at(0) + 5], [at(0) + 5, at(0) + 10]]) assert.equal(await pixel(x, y), '#444444', `${x},${y}`);
  // Bare fabric: the cloth at its edge, a darker hole at its middle.
  assert.equal(await pixel(at(0) + 1, at(22) + 1), '#f6f3ea');
  const middle = await pixel(at(0) + 5, at(22) + 5);
  assert.ok(parseInt(middle.slice(1, 3), 16) < 0xe0, `hole ${middle}`);
  // Each square is exactly 10 px: a row through square 1 goes 10 red, 1 gap, 10 red.
  const row = (await pixels(at(1), at(0) + 5, 21, 1))[0];
  assert.deepEqual(row, [...Array(10).fill(RED), '#444444', ...Array(10).fill(RED)]);
});

test('heavier lines every ten squares from the top-left corner, a meeting corner darkened once', async () => {
  await make({ zoom: 10, width: 300, height: 270 });
  // Column 10 (index 9): its last 2 px across, row 10 its last 2 px down.
  const across = (await pixels(at(9), at(1) + 5, 10, 1))[0];
  assert.deepEqual(across, [...Array(8).fill(RED), darker(RED), darker(RED)]);
  const down = (await pixels(at(1) + 5, at(9), 1, 10)).map((r) => r[0]);
  assert.deepEqual(down, [...Array(8).fill(RED), darker(RED), darker(RED)]);
  assert.equal(await pixel(at(19) + 9, at(1) + 5), darker(RED));
  assert.equal(await pixel(at(18) + 9, at(1) + 5), RED);
  assert.equal(await pixel(at(9) + 9, at(9) + 9), darker(RED)); // not 0.3 × 0.3
  // The gap after a heavy line stays the grid's.
  assert.equal(await pixel(at(9) + 10, at(9) + 9), '#444444');
});

test('the keyboard square is ringed white then black; the pointer’s square shows brighter', async () => {
  await make({ zoom: 10, width: 300, height: 270 });
  await page.evaluate(() => window.painter.cursor(2 * 25 + 5));
  const ring = (await pixels(at(5) - 3, at(2) + 5, 16, 1))[0];
  assert.deepEqual(ring, ['#000000', '#ffffff', '#ffffff', ...Array(10).fill(RED), '#ffffff', '#ffffff', '#000000']);
  // Moved away, the square and its neighbours are as before.
  await page.evaluate(() => window.painter.cursor(0));
  assert.deepEqual((await pixels(at(5) - 3, at(2) + 5, 16, 1))[0], [RED, RED, '#444444', ...Array(10).fill(RED), '#444444', RED, RED]);
  await page.evaluate(() => window.painter.hover(25 + 6));
  assert.equal(await pixel(at(6) + 5, at(1) + 5), '#dd0000');
  await page.evaluate(() => window.painter.hover(null));
  assert.equal(await pixel(at(6) + 5, at(1) + 5), RED);
});

test('an edit redraws the squares it names and nothing else', async () => {
  await make({ zoom: 10, width: 300, height: 270 });
  // Two squares change in the cells; only the first is told.
  await page.evaluate(() => window.painter.change([[25 * 1 + 1, 1], [25 * 6 + 8, 1]]));
  await page.evaluate(() => window.painter.redraw([25 * 1 + 1]));
  assert.equal(await pixel(at(1) + 5, at(1) + 5), GREEN);
  assert.equal(await pixel(at(8) + 5, at(6) + 5), RED);
  // Its gaps and its neighbours are as they were.
  assert.deepEqual((await pixels(at(0) + 5, at(1) + 5, 17, 1))[0], [...Array(5).fill(RED), '#444444', ...Array(10).fill(GREEN), '#444444']);
  // Many squares: the region they span is drawn again, the one outside it not.
  const many = [];
  for (let r = 10; r < 20; r++) for (let c = 10; c < 20; c++) many.push([r * 25 + c, 2]);
  await page.evaluate((m) => window.painter.change(m), many);
  await page.evaluate((m) => window.painter.redraw(m.map(([i]) => i)), many);
  assert.equal(await pixel(at(15) + 5, at(15) + 5), BLUE);
  assert.ok(near(await pixel(at(19) + 9, at(15) + 5), darker(BLUE)), 'column 20’s line'); // column 20's line
  assert.equal(await pixel(at(8) + 5, at(6) + 5), RED);
});

test('the three views: colours, symbols on their colour, black symbols on white', async () => {
  const symbols = ['■', '●', '▲'];
  const inks = async (view) => {
    await make({ zoom: 20, width: 500, height: 400, view }, chart(), symbols);
    const square = (await pixels(9 + 21 * 1, 9 + 21 * 1, 20, 20)).flat();
    return [...new Set(square)];
  };
  assert.deepEqual(await inks('colours'), [RED]);
  const onColour = await inks('symbols');
  assert.ok(onColour.includes(RED) && onColour.some((p) => near(p, '#ffffff', 40)), `symbols ${onColour.slice(0, 6)}`);
  const only = await inks('symbolsOnly');
  assert.ok(only.includes('#ffffff') && only.some((p) => near(p, '#000000', 40)) && !only.includes(RED), `only ${only.slice(0, 6)}`);
  // A square too small for a symbol keeps its colour in both symbol views.
  await make({ zoom: 4, width: 200, height: 200, view: 'symbolsOnly' }, chart(), symbols);
  assert.equal(await pixel(9 + 5 * 1 + 1, 9 + 5 * 1 + 1), RED);
});

test('scrolled, at a pixel ratio of 2, below a pixel a square, and layers above the squares', async () => {
  // Scrolled by 5 squares: the canvas starts at square 5.
  await make({ zoom: 10, width: 100, height: 100, left: at(5), top: at(2) });
  assert.equal(await pixel(5, 5), RED);
  assert.equal(await pixel(11 * 3 + 5, 5), RED);
  assert.equal(await pixel(5, 11 * 2 + 5), BLUE);
  // Ratio 2: everything twice as large.
  const [w] = await make({ zoom: 10, width: 100, height: 100, ratio: 2 });
  assert.equal(w, 200);
  assert.deepEqual((await pixels(2 * at(2), 2 * at(0) + 10, 22, 1))[0], [...Array(20).fill(RED), '#444444', '#444444']);
  // A 1000 × 1000 chart whole in 393 px, its top hundred rows blue: no gaps, the blue band
  // 37.5 px high, then red.
  const big = { ...chart(2, 2), width: 1000, height: 1000, cells: Array.from({ length: 1e6 }, (_, i) => (i < 100000 ? 2 : 0)) };
  const [bw, bh] = await make({ zoom: 0.3, width: 393, height: 393 }, big);
  assert.deepEqual([bw, bh], [393, 393]);
  assert.equal(await pixel(200, 200), RED);
  assert.ok(near(await pixel(100, 9 + 20), BLUE, 4), await pixel(100, 29));
  assert.ok(near(await pixel(100, 9 + 40), RED, 4), await pixel(100, 49));
  assert.equal(await pixel(4, 200), '#444444');
  // A layer draws over the squares.
  await make({ zoom: 10, width: 300, height: 270 });
  await page.evaluate(() => window.painter.layers(1));
  assert.equal(await pixel(at(1) + 2, at(1) + 2), '#ff00ff');
  assert.equal(await pixel(at(1) + 8, at(1) + 8), RED);
});
