// Part stitches, lines, knots and beads on the chart's canvas, and the tools that make them,
// checked in headless Chromium: the canvas's own pixels at chart points, in every view, at a
// zoom without gaps, an everyday one and a large one.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { servePages } from './harness.mjs';

const { withPage } = servePages();

const RED = [0xc7, 0x2b, 0x3b];
const GREEN = [0x05, 0x65, 0x17];
const CLOTH = [0xe8, 0xd0, 0xc0];

// A chart file of bare cloth with a red backstitch along the line y = 3 from x = 2 to 12, a
// green '/' half stitch in square (4, 6) and a black knot at (20, 3).
const chartFile = {
  width: 60,
  height: 40,
  bare: true,
  kinds: {
    Lines: [[2, 3, 12, 3, '321', 0]],
    Parts: [[4, 6, 0, 0, '699']],
    Points: [[20, 3, '310', 0, { k: 'kept' }]],
    Fabric: { Hex: '#e8d0c0', Name: 'cloth', Kind: 'Aida', Count: 14 },
  },
};

async function withChart(body, bridge = {}) {
  await withPage({ bridge: { chartFile, ...bridge } }, async (page) => {
    await page.getByRole('button', { name: /Open Chart/ }).click();
    await page.waitForSelector('[data-testid="chart-canvas"]');
    await body(page);
  });
}

// Sets the zoom and the view, scrolls the chart's box to its top-left corner, and waits for the
// canvas to show it.
async function show(page, zoom, view) {
  await page.getByRole('slider', { name: 'Stitch Zoom' }).fill(String(zoom));
  await page.getByRole('combobox', { name: 'View' }).selectOption(view);
  await page.evaluate(() => {
    const box = document.querySelector('[data-testid="chart-content"]').parentElement;
    box.scrollLeft = 0;
    box.scrollTop = 0;
  });
  await page.waitForFunction(
    () => {
      const canvas = document.querySelector('[data-testid="chart-canvas"]');
      const content = document.querySelector('[data-testid="chart-content"]');
      return Math.abs(canvas.getBoundingClientRect().left - content.getBoundingClientRect().left) < 0.5;
    },
  );
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// The canvas's pixels at chart points ([x, y] in stitches), as [r, g, b].
function pixelsAt(page, zoom, points) {
  return page.evaluate(
    ({ zoom, points }) => {
      const canvas = document.querySelector('[data-testid="chart-canvas"]');
      const ctx = canvas.getContext('2d');
      const pitch = zoom >= 4 ? zoom + 1 : zoom * 1.25;
      const frame = 9;
      return points.map(([x, y]) => {
        const px = Math.floor(frame + x * pitch);
        const py = Math.floor(frame + y * pitch);
        return Array.from(ctx.getImageData(px, py, 1, 1).data.slice(0, 3));
      });
    },
    { zoom, points },
  );
}

const near = (got, want, tolerance = 24) => got.every((v, i) => Math.abs(v - want[i]) <= tolerance);
const assertAll = (got, want, what) =>
  got.forEach((p, i) => assert.ok(near(p, want), `${what}, point ${i}: ${p} is not ${want}`));

// The same with a long straight stitch along y = 9 from x = 1 to 45 (longer than the layer's
// bins) and a backstitch far from the top-left corner.
const withLong = {
  chartFile: { ...chartFile, kinds: { ...chartFile.kinds, Lines: [...chartFile.kinds.Lines, [1, 9, 45, 9, '321', 1], [50, 35, 51, 36, '321', 0]] } },
};

test('a backstitch, a half stitch and a knot show at three zooms in each view, over the cloth’s colour', async () => {
  await withChart(async (page) => {
    for (const zoom of [2, 10, 30]) {
      for (const view of ['colours', 'symbols', 'symbolsOnly']) {
        await show(page, zoom, view);
        const what = `zoom ${zoom}, ${view}`;
        // Below the size where squares show symbols, every view keeps the colours.
        const black = view === 'symbolsOnly' && zoom >= 7;
        const along = [3, 5, 7.5, 9, 11].map((x) => [x, 3]);
        assertAll(await pixelsAt(page, zoom, along), black ? [0, 0, 0] : RED, `${what}: the line`);
        // The half stitch along its diagonal; its other corners bare.
        const diagonal = zoom >= 10 ? [0.3, 0.5, 0.7].map((t) => [4 + t, 7 - t]) : [[4.5, 6.5]];
        assertAll(await pixelsAt(page, zoom, diagonal), black ? [0, 0, 0] : GREEN, `${what}: the half stitch`);
        const knot = await pixelsAt(page, zoom, [[20, 3]]);
        assertAll(knot, [0, 0, 0], `${what}: the knot`);
        // The long line, as far as the box shows it at 30 px.
        const long = (zoom < 30 ? [1.5, 6, 10, 14.5, 18.5] : [1.5, 6, 10, 14.5]).map((x) => [x, 9]);
        assertAll(await pixelsAt(page, zoom, long), black ? [0, 0, 0] : RED, `${what}: the long line`);
        if (zoom >= 10) {
          const corners = await pixelsAt(page, zoom, [[4.12, 6.12], [4.88, 6.88]]);
          const bare = black ? [255, 255, 255] : CLOTH;
          assertAll(corners, bare, `${what}: the half stitch's bare corners`);
          // Off the line, the cloth (or the white of symbols only) again.
          assertAll(await pixelsAt(page, zoom, [[7.2, 3.6], [7.2, 2.4]]), bare, `${what}: beside the line`);
        }
      }
    }
    // The thread list counts the line's, the part's and the knot's threads; nothing is left as
    // kept without being drawn.
    const chips = await page.getByTestId('chip-count').allTextContents();
    assert.deepEqual(chips.sort(), ['1 half stitch', '2 backstitches, 1 straight stitch', '1 knot'].sort());
    assert.equal(await page.getByTestId('kept-note').count(), 0);

    // The square under the pointer is drawn again, with the part of the long line over it; the
    // line far from the corner shows once the box is scrolled there.
    await show(page, 10, 'colours');
    const canvas = await page.getByTestId('chart-canvas').boundingBox();
    await page.mouse.move(canvas.x + 9 + 40.5 * 11, canvas.y + 9 + 9.4 * 11);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    assertAll(await pixelsAt(page, 10, [[40.2, 9], [40.8, 9]]), RED, 'the long line under the pointer');
    await page.mouse.move(0, 0);
    const scrolled = await page.evaluate(async () => {
      const box = document.querySelector('[data-testid="chart-content"]').parentElement;
      box.scrollLeft = box.scrollWidth;
      box.scrollTop = box.scrollHeight;
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return { left: box.scrollLeft, top: box.scrollTop };
    });
    const far = await page.evaluate(
      ({ left, top }) => {
        const ctx = document.querySelector('[data-testid="chart-canvas"]').getContext('2d');
        return Array.from(ctx.getImageData(Math.floor(9 + 50.5 * 11 - left), Math.floor(9 + 35.5 * 11 - top), 1, 1).data.slice(0, 3));
      },
      scrolled,
    );
    assertAll([far], RED, 'the line far from the corner');
  }, withLong);
});

test('a real drag with the Backstitch tool draws a line that shows at once, one step undone by Ctrl+Z; by keyboard, a knot and a line', async () => {
  await withChart(async (page) => {
    await show(page, 10, 'colours');
    await page.getByRole('button', { name: /^321/ }).click();
    await page.getByRole('button', { name: 'Backstitch', exact: true }).click();
    // The page at its top: the tool bar in its place, not pinned over the chart's first rows.
    await page.evaluate(() => window.scrollTo(0, 0));
    const canvas = await page.getByTestId('chart-canvas').boundingBox();
    const at = (x, y) => [canvas.x + 9 + x * 11, canvas.y + 9 + y * 11];
    await page.mouse.move(...at(30.2, 20.3));
    await page.mouse.down();
    await page.mouse.move(...at(33, 20.2), { steps: 4 });
    await page.mouse.move(...at(35.9, 19.8), { steps: 4 });
    await page.mouse.up();
    const along = [30.5, 32, 34, 35.5].map((x) => [x, 20]);
    assertAll(await pixelsAt(page, 10, along), RED, 'the drawn line');
    assert.equal(await page.getByTestId('edit-status').textContent(), '1 backstitch drawn 321 Red');
    assert.deepEqual(await page.getByTestId('chip-count').allTextContents(), ['1 knot', '2 backstitches', '1 half stitch']);

    // Clicks one after another, ended by Escape: one joined line of two segments.
    for (const [x, y] of [[40, 10], [44, 10], [44, 14]]) await page.mouse.click(...at(x, y));
    await page.keyboard.press('Escape');
    assert.equal(await page.getByTestId('edit-status').textContent(), '2 backstitches drawn 321 Red');
    assertAll(await pixelsAt(page, 10, [[42, 10], [44, 12]]), RED, 'the joined line');

    await page.keyboard.press('Control+z');
    assertAll(await pixelsAt(page, 10, [[42, 10], [44, 12]]), CLOTH, 'the joined line undone');

    // The keyboard: the knot tool, the square at (2, 1), Space.
    await page.keyboard.press('k');
    await page.getByTestId('chart-content').evaluate((el) => el.parentElement.focus());
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowRight', 'ArrowRight']) await page.keyboard.press(key);
    await page.keyboard.press('Space');
    assert.equal(await page.getByTestId('edit-status').textContent(), '1 French knot made 321 Red');
    assertAll(await pixelsAt(page, 10, [[2, 1]]), RED, 'the knot');
    assert.match(await page.getByTestId('square-said').textContent(), /knots and beads: knot 321 Red$/);
    // A line by keyboard: Space on each end, Escape ends it.
    await page.keyboard.press('b');
    await page.keyboard.press('Space');
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowRight']) await page.keyboard.press(key);
    await page.keyboard.press('Space');
    await page.keyboard.press('Escape');
    assert.equal(await page.getByTestId('edit-status').textContent(), '1 backstitch drawn 321 Red');
    assertAll(await pixelsAt(page, 10, [[3, 1], [4.5, 1]]), RED, 'the line drawn by keyboard');

    // The save sends every kind back, the file's own part of the knot it did not edit included.
    await page.keyboard.press('Control+s');
    await page.waitForFunction(() => window.__calls.some((c) => c[0] === 'SaveChartFile'));
    const sent = await page.evaluate(() => window.__calls.find((c) => c[0] === 'SaveChartFile')[1]);
    const red = sent.Palette.findIndex((e) => e.ID === '321');
    const black = sent.Palette.findIndex((e) => e.ID === '310');
    assert.deepEqual(sent.Lines, [
      [2, 3, 12, 3, red, 0],
      [30, 20, 36, 20, red, 0],
      [2, 1, 5, 1, red, 0],
    ]);
    assert.deepEqual(sent.Points, [
      [20, 3, black, 0, { k: 'kept' }],
      [2, 1, red, 0],
    ]);
    assert.equal(sent.Parts.length, 1);
    assert.equal(sent.Fabric.Hex, '#e8d0c0');
  });
});
