// A page that holds still, checked in headless Chromium at a laptop's 1024 × 700: what the
// stitcher reads changing its length, the thread list changing, tooltips, and what stays in
// view when the page has scrolled.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openPhoto, squareBox, servePages } from './harness.mjs';

const { withPage } = servePages({ width: 1024, height: 700 });

// Where the chart's box and every slider are, in the page.
const places = (page) =>
  page.evaluate(() =>
    [document.querySelector('.chart-preview'), ...document.querySelectorAll('input[type=range]')].map((el) => {
      const r = el.getBoundingClientRect();
      return [Math.round(r.left), Math.round(r.top + window.scrollY)];
    }),
  );

async function addThread(page, code) {
  await page.getByRole('button', { name: 'Add thread' }).click();
  const search = page.getByRole('combobox', { name: 'Thread code or name' });
  await search.fill(code);
  await search.press('Enter');
}

test('a long status line and a long thread name leave the chart and the sliders where they were', async () => {
  await withPage({}, async (page) => {
    await openPhoto(page);
    const before = await places(page);
    // The longest names of the range, chosen and then painted with over a whole area.
    await addThread(page, '158');
    assert.match(await page.getByTestId('chosen-thread').textContent(), /Medium Very Dark Cornflower Blue/);
    assert.deepEqual(await places(page), before, 'after a long thread name was chosen');
    await page.getByRole('button', { name: 'Fill' }).click();
    // Filled with the keyboard on the chart's first square.
    await page.getByTestId('chart-content').evaluate((el) => el.parentElement.focus());
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => /filled with 158/.test(document.querySelector('[data-testid=edit-status]').textContent));
    assert.deepEqual(await places(page), before, 'after a long status line');
    // Cut short on screen, whole in its tooltip and for a screen reader.
    const status = await page.getByTestId('edit-status').evaluate((el) => ({
      lines: Math.round(el.getBoundingClientRect().height / parseFloat(getComputedStyle(el).lineHeight)),
      tip: el.parentElement.dataset.tip,
      text: el.textContent,
    }));
    assert.equal(status.lines, 1);
    assert.equal(status.tip, status.text);
    // And back to a short one.
    await page.keyboard.press('Control+z');
    assert.deepEqual(await places(page), before, 'after a short status line');
  });
});

test('a thread leaving the list moves nothing above it, even at the foot of the page', async () => {
  await withPage({}, async (page) => {
    await openPhoto(page);
    await addThread(page, '415');
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    const onScreen = () => page.evaluate(() => Math.round(document.querySelector('input[type=range]').getBoundingClientRect().top));
    const before = await onScreen();
    const chips = await page.locator('.chip-choose').count();
    // Another chip chosen: the thread added without stitches leaves the list.
    await page.locator('.chip-choose').first().click();
    await page.waitForFunction((n) => document.querySelectorAll('.chip-choose').length === n - 1, chips);
    assert.equal(await onScreen(), before);
  });
});

test('tooltips come after a pause and the pointer goes through them; no control has a native one', async () => {
  await withPage({}, async (page) => {
    await openPhoto(page);
    const native = await page.$$eval('button[title], label[title], input[title], select[title]', (els) => els.map((e) => e.outerHTML));
    assert.deepEqual(native, []);
    const tip = (selector) =>
      page.$eval(selector, (el) => {
        const s = getComputedStyle(el, '::after');
        return { shown: s.display !== 'none' && s.opacity === '1', through: s.pointerEvents === 'none', text: s.content };
      });
    await page.getByRole('button', { name: 'Fit' }).hover();
    await page.waitForTimeout(150);
    assert.equal((await tip('.fit-button')).shown, false, 'not at once');
    await page.waitForFunction(() => getComputedStyle(document.querySelector('.fit-button'), '::after').opacity === '1');
    const fitTitle = await page.getByRole('button', { name: 'Fit' }).getAttribute('data-tip');
    assert.deepEqual(await tip('.fit-button'), { shown: true, through: true, text: `"${fitTitle}"` });
    // Shown, it takes no click: the clean-up box beside it still gets hers.
    const cleanup = page.getByRole('checkbox', { name: 'Clean up single stitches' });
    const box = await cleanup.boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    assert.equal(await cleanup.isChecked(), true);
  });
});

test('the tool bar stays in view while the chart or the thread list has the keyboard, and so does "Saved …"', async () => {
  await withPage({}, async (page) => {
    await openPhoto(page);
    const bar = () =>
      page.evaluate(() => {
        const r = document.querySelector('.edit-bar').getBoundingClientRect();
        return { top: Math.round(r.top), inView: r.top >= 0 && r.bottom <= window.innerHeight };
      });
    // The thread list has the keyboard, at the foot of the page.
    await page.locator('.chip-choose').first().focus();
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await page.waitForFunction(() => document.querySelector('.edit-bar-pin.is-pinned'));
    const pinned = await bar();
    assert.ok(pinned.inView && pinned.top <= 12, `the tool bar at ${pinned.top}`);
    // The page below the tool bar does not move when it is pinned.
    const slider = await page.evaluate(() => Math.round(document.querySelector('input[type=range]').getBoundingClientRect().top + window.scrollY));
    // The keyboard elsewhere: the tool bar goes back to its place.
    await page.getByRole('button', { name: 'Save Chart', exact: true }).focus();
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await page.waitForFunction(() => !document.querySelector('.edit-bar-pin.is-pinned'));
    assert.equal(await page.evaluate(() => Math.round(document.querySelector('input[type=range]').getBoundingClientRect().top + window.scrollY)), slider);
    // A save from the foot of the page (Ctrl+S in the thread list) tells it at the top of the
    // window.
    await page.locator('.chip-choose').first().focus();
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await page.keyboard.press('Control+s');
    const saved = page.getByRole('status').locator('.notice');
    await saved.waitFor();
    const where = await saved.evaluate((el) => {
      const r = el.getBoundingClientRect();
      return { inView: r.top >= 0 && r.bottom <= window.innerHeight, scrolled: window.scrollY > 0 };
    });
    assert.deepEqual(where, { inView: true, scrolled: true });
  });
});

test('the keyboard square moved under the pinned tool bar brings the chart out from under it', async () => {
  await withPage({}, async (page) => {
    await openPhoto(page);
    const box = page.getByTestId('chart-preview');
    await box.focus();
    for (let i = 0; i < 6; i++) await page.keyboard.press('ArrowDown');
    // The page scrolled until the chart's top rows are under the pinned bar.
    const top = await box.evaluate((el) => el.getBoundingClientRect().top + window.scrollY);
    await page.evaluate((y) => window.scrollTo(0, y + 40), top);
    await page.waitForFunction(() => document.querySelector('.edit-bar-pin.is-pinned'));
    const place = async () => {
      const said = await page.getByTestId('square-said').textContent();
      const row = Number(/row (\d+)/.exec(said)[1]) - 1;
      const square = await squareBox(page, 0, row);
      const bar = await page.evaluate(() => ({
        pinned: Boolean(document.querySelector('.is-pinned')),
        barBottom: document.querySelector('.edit-bar-pin').getBoundingClientRect().bottom,
      }));
      return { ...bar, row, squareTop: square.y };
    };
    // Up to the first row: each square stays below the bar, in the window.
    for (let i = 0; i < 6; i++) {
      await page.keyboard.press('ArrowUp');
      const now = await place();
      assert.ok(!now.pinned || now.squareTop >= now.barBottom, `row under the bar: ${JSON.stringify(now)}`);
      assert.ok(now.squareTop >= 0, `row above the window: ${JSON.stringify(now)}`);
    }
  });
});
