// Moving around the chart in headless Chromium: zoom around the pointer and the keyboard's
// square, panning, the overview, the square's words after an edit, and a chart of 1000 × 1000.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { frames, openPhoto, pixelsOf, squareBox, squareColour, servePages } from './harness.mjs';

const { withPage } = servePages();

const zoomOf = (page) => page.getByRole('slider', { name: 'Stitch Zoom' }).getAttribute('aria-valuetext');
const scrollOf = (page) => page.getByTestId('chart-preview').evaluate((el) => [el.scrollLeft, el.scrollTop]);
const centreOf = (b) => [b.x + b.width / 2, b.y + b.height / 2];
const inside = ([x, y], b) => x >= b.x - 0.5 && x <= b.x + b.width + 1.5 && y >= b.y - 0.5 && y <= b.y + b.height + 1.5;

test('Ctrl+wheel zooms around the pointer, Ctrl+− and Ctrl++ around the keyboard’s square', async () => {
  await withPage({}, async (page) => {
    await openPhoto(page); // 80 × 60 at zoom 10
    const point = centreOf(await squareBox(page, 20, 15));
    await page.mouse.move(...point);
    assert.match(await page.getByTestId('square-info').textContent(), /^Column 21, row 16: /);
    await page.keyboard.down('Control');
    await page.mouse.wheel(0, -100);
    await page.keyboard.up('Control');
    await page.waitForFunction(() => document.querySelector('[aria-valuetext="13px"]'));
    await frames(page);
    // The same square is still under the pointer, larger; the window did not zoom or scroll.
    const grown = await squareBox(page, 20, 15);
    assert.equal(grown.width, 13);
    assert.ok(inside(point, grown), `${point} in ${JSON.stringify(grown)}`);
    assert.equal(await page.evaluate(() => [window.scrollY, window.visualViewport.scale].join()), '0,1');
    await page.keyboard.down('Control');
    await page.mouse.wheel(0, 100);
    await page.keyboard.up('Control');
    await page.waitForFunction(() => document.querySelector('[aria-valuetext="10px"]'));
    await frames(page);
    assert.ok(inside(point, await squareBox(page, 20, 15)));
    assert.deepEqual(await scrollOf(page), [0, 0]); // back where it started

    // The keyboard's square holds still through Ctrl+− and Ctrl++, wherever the pointer is.
    await page.mouse.move(1, 1);
    await page.getByTestId('chart-preview').focus();
    for (let i = 0; i < 61; i++) await page.keyboard.press('ArrowRight'); // the first shows it at the top left
    for (let i = 0; i < 45; i++) await page.keyboard.press('ArrowDown');
    await frames(page);
    const before = centreOf(await squareBox(page, 60, 45));
    await page.keyboard.press('Control+Minus');
    await page.waitForFunction(() => document.querySelector('[aria-valuetext="8px"]'));
    await frames(page);
    assert.ok(inside(before, await squareBox(page, 60, 45)), `${before}`);
    await page.keyboard.press('Control+Equal');
    await page.keyboard.press('Control+Equal');
    await page.waitForFunction(() => document.querySelector('[aria-valuetext="13px"]'));
    await frames(page);
    assert.ok(inside(before, await squareBox(page, 60, 45)), `${before}`);
    assert.equal(await page.getByTestId('square-said').textContent().then((t) => t.startsWith('Column 61, row 46: ')), true);
  });
});

test('the middle button or Space with a drag pans; the overview moves the view', async () => {
  await withPage({}, async (page) => {
    await openPhoto(page);
    assert.deepEqual(await scrollOf(page), [0, 0]);
    const [x, y] = centreOf(await squareBox(page, 20, 15));
    await page.mouse.move(x, y);
    await page.mouse.down({ button: 'middle' });
    await page.mouse.move(x - 120, y - 70, { steps: 4 });
    await page.mouse.up({ button: 'middle' });
    assert.deepEqual(await scrollOf(page), [120, 70]);
    // Space held, the left button pans too, and paints nothing.
    await page.getByTestId('chart-preview').focus();
    await page.keyboard.down('Space');
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + 50, y + 30, { steps: 3 });
    await page.mouse.up();
    await page.keyboard.up('Space');
    assert.deepEqual(await scrollOf(page), [70, 40]);
    assert.equal(await page.getByRole('button', { name: 'Undo' }).isDisabled(), true);

    // The overview frames the part on screen; a click on its far corner brings that corner.
    const overview = page.getByTestId('chart-overview');
    const small = await overview.boundingBox();
    await page.mouse.click(small.x + small.width - 2, small.y + small.height - 2);
    const [left, top] = await scrollOf(page);
    const most = await page.getByTestId('chart-preview').evaluate((el) => [el.scrollWidth - el.clientWidth, el.scrollHeight - el.clientHeight]);
    assert.deepEqual([left, top], most);
    // A drag to its middle centres the chart's middle.
    await page.mouse.move(small.x + small.width - 2, small.y + small.height - 2);
    await page.mouse.down();
    await page.mouse.move(small.x + small.width / 2, small.y + small.height / 2, { steps: 3 });
    await page.mouse.up();
    await frames(page);
    const box = await page.getByTestId('chart-preview').boundingBox();
    const middle = await squareBox(page, 40, 30);
    assert.ok(Math.abs(middle.x - (box.x + box.width / 2)) < 12 && Math.abs(middle.y - (box.y + box.height / 2)) < 12, JSON.stringify(middle));
    // Once the chart fits, the overview goes.
    await page.getByRole('button', { name: 'Fit' }).click();
    await overview.waitFor({ state: 'detached' });
  });
});

test('a press on the chart gives it the keyboard, and the arrows go on from the square pressed', async () => {
  await withPage({}, async (page) => {
    await openPhoto(page);
    await page.getByTestId('chart-preview').scrollIntoViewIfNeeded();
    await page.mouse.click(...centreOf(await squareBox(page, 5, 4)));
    assert.equal(await page.evaluate(() => document.activeElement?.dataset.testid), 'chart-preview');
    await page.keyboard.press('ArrowRight');
    assert.match(await page.getByTestId('square-said').textContent(), /^Column 7, row 5: /);
  });
});

test('the square’s words follow an edit under a still pointer; views change the look, not the words', async () => {
  await withPage({}, async (page) => {
    await openPhoto(page);
    const b = await squareBox(page, 3, 2);
    await page.mouse.move(...centreOf(b));
    const info = page.getByTestId('square-info');
    const before = await info.textContent();
    assert.match(before, /^Column 4, row 3: \d+ /);
    await page.locator('.chip-choose').last().click(); // the flower's red
    await page.getByTestId('chart-preview').scrollIntoViewIfNeeded();
    await page.mouse.move(...centreOf(await squareBox(page, 3, 2)));
    await page.mouse.down();
    await page.mouse.up();
    const name = (await page.getByTestId('chosen-thread').textContent()).replace(/^Chosen thread: /, '');
    assert.notEqual(before, `Column 4, row 3: ${name}`);
    assert.equal(await info.textContent(), `Column 4, row 3: ${name}`);
    await page.keyboard.press('Control+z');
    assert.equal(await info.textContent(), before);
    await page.getByRole('combobox', { name: 'View' }).selectOption('symbolsOnly');
    await page.mouse.move(1, 1);
    await frames(page);
    // A square's corner: white in "Symbols only", its colour again in "Colours".
    const corner = async () => {
      const sq = await squareBox(page, 3, 2);
      const px = await pixelsOf(page, { x: Math.round(sq.x) + 1, y: Math.round(sq.y) + 1, width: 1, height: 1 });
      return px.slice(0, 3).join();
    };
    assert.equal(await corner(), '255,255,255');
    await page.getByRole('combobox', { name: 'View' }).selectOption('colours');
    await frames(page);
    assert.notEqual(await corner(), '255,255,255');
  });
});

test('a chart file of 1000 × 1000 opens, shows whole with Fit, fills and undoes', async () => {
  await withPage({ width: 1280, height: 800, bridge: { chartFile: { width: 1000, height: 1000 } } }, async (page) => {
    await page.getByRole('button', { name: 'Open Chart' }).click();
    await page.getByRole('img', { name: /^Chart, 1000 × 1000 stitches/ }).waitFor();
    await page.getByRole('button', { name: 'Fit' }).click();
    const box = page.getByTestId('chart-preview');
    await page.waitForFunction(() => {
      const el = document.querySelector('[data-testid="chart-preview"]');
      return el.scrollWidth <= el.clientWidth && el.scrollHeight <= el.clientHeight;
    });
    const zoom = Number((await zoomOf(page)).replace('px', ''));
    assert.ok(zoom < 1, `zoom ${zoom}`);
    // Back in, at a square a fill can find: the sky's, filled black, then undone.
    await page.getByRole('slider', { name: 'Stitch Zoom' }).fill('10');
    await box.evaluate((el) => el.scrollTo(0, 0));
    await page.locator('.chip-choose').last().click();
    const chosen = (await page.locator('.chip-choose[aria-pressed="true"] .chip-swatch').evaluate((el) => getComputedStyle(el).getPropertyValue('--swatch'))).trim();
    await page.getByRole('button', { name: 'Fill' }).click();
    await box.scrollIntoViewIfNeeded();
    await frames(page);
    const sky = await squareColour(page, 5, 30);
    assert.notEqual(sky, chosen);
    await page.mouse.click(...centreOf(await squareBox(page, 5, 30)));
    assert.match(await page.getByTestId('edit-status').textContent(), /^\d{3},\d{3} stitches filled with /);
    await page.mouse.move(1, 1);
    assert.equal(await squareColour(page, 5, 30), chosen);
    assert.equal(await squareColour(page, 30, 30), chosen);
    await page.keyboard.press('Control+z');
    assert.equal(await squareColour(page, 5, 30), sky);
  });
});
