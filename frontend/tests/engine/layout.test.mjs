// Layout facts that only a real engine shows, checked in headless Chromium.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openPhoto, pixelsOf, startPage } from './harness.mjs';

let pages;
before(async () => {
  pages = await startPage();
});
after(async () => {
  await pages?.stop();
});

async function withPage(options, body) {
  const opened = await pages.open(options);
  try {
    await body(opened.page);
    assert.deepEqual(opened.errors.map(String), []);
  } finally {
    await opened.context.close();
  }
}

const settled = (page) => page.waitForTimeout(450); // longest transition is .4s

test('the page document: its head, an empty root, everything local under /assets/', async () => {
  const requests = [];
  await withPage({}, async (page) => {
    page.on('request', (r) => requests.push(r.url()));
    await page.reload();
    await page.waitForSelector('.main-container');
    await page.evaluate(() => document.fonts.ready);
    const doc = await page.evaluate(async () => {
      const html = await (await fetch('/')).text();
      const parsed = new DOMParser().parseFromString(html, 'text/html');
      return {
        lang: parsed.documentElement.lang,
        charset: parsed.characterSet,
        viewport: parsed.querySelector('meta[name=viewport]').content,
        title: parsed.title,
        scripts: [...parsed.scripts].map((s) => [s.type, s.hasAttribute('crossorigin'), new URL(s.src).pathname.startsWith('/assets/')]),
        sheets: [...parsed.querySelectorAll('link[rel=stylesheet]')].map((l) => new URL(l.href).pathname.startsWith('/assets/')),
        body: parsed.body.innerHTML.trim(),
        logo: new URL(document.querySelector('.btn-donate-fixed img').src).pathname.startsWith('/assets/'),
        inter: await Promise.all(
          [400, 500, 600, 700, 800].map(async (w) => (await document.fonts.load(`${w} 16px Inter`)).length),
        ),
      };
    });
    assert.deepEqual(doc, {
      lang: 'en',
      charset: 'UTF-8',
      viewport: 'width=device-width, initial-scale=1.0',
      title: 'tramelia',
      scripts: [['module', true, true]],
      sheets: [true],
      body: '<div id="root"></div>',
      logo: true,
      inter: [1, 1, 1, 1, 1], // one face loaded for each weight
    });
  });
  const elsewhere = requests.filter((u) => !u.startsWith(pages.origin) && !u.startsWith('data:'));
  assert.deepEqual(elsewhere, []);
});

test('preview boxes follow the page height down to 350 px', async () => {
  for (const [height, expected] of [
    [800, 420],
    [1000, 620],
    [730, 350],
    [700, 350],
    [500, 350],
  ]) {
    await withPage({ height }, async (page) => {
      const heights = await page.$$eval('.preview-box', (boxes) =>
        boxes.map((b) => b.getBoundingClientRect().height),
      );
      assert.deepEqual(heights, [expected, expected], `page ${height} px high`);
    });
  }
});

test('at zoom 4 a tenth-column square shows 2 px of colour and 2 px of major line', async () => {
  // 1300 px wide keeps every box edge on a whole pixel; 200 stitches overflow the box, so
  // the grid starts at its left edge instead of being centred on a half pixel.
  await withPage({ width: 1300 }, async (page) => {
    await openPhoto(page);
    await page.getByRole('slider', { name: 'Size (Stitches)' }).fill('200');
    await page.waitForFunction(() =>
      document.querySelector('.stitch-grid').style.gridTemplateColumns.startsWith('repeat(200,'),
    );
    await page.getByRole('slider', { name: 'Stitch Zoom' }).fill('4');
    await page.mouse.move(1, 1);
    await settled(page);
    const hex = await page.evaluate(() => window.__chartFor(200).pixels[0][9]);
    const square = page.getByTitle(`X: 10, Y: 1 - Hex: ${hex}`);
    const look = await square.evaluate((el) => {
      const s = getComputedStyle(el);
      return [s.width, s.height, s.borderRightWidth, s.borderBottomWidth, s.borderRightColor];
    });
    assert.deepEqual(look, ['4px', '4px', '2px', '0px', 'rgba(0, 0, 0, 0.7)']);
    const box = await square.boundingBox();
    assert.ok(Number.isInteger(box.x), `square starts on a whole pixel (${box.x})`);
    const y = Math.floor(box.y + box.height / 2);
    const row = await pixelsOf(page, { x: box.x, y, width: 4, height: 1 });
    const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
    const expected = [
      [r, g, b],
      [r, g, b],
      [r * 0.3, g * 0.3, b * 0.3],
      [r * 0.3, g * 0.3, b * 0.3],
    ];
    expected.forEach((want, px) => {
      const got = row.slice(px * 4, px * 4 + 3);
      got.forEach((v, i) => assert.ok(Math.abs(v - want[i]) <= 2, `pixel ${px}: ${got} vs ${want}`));
    });
  });
});

test('a chart larger than its box scrolls both ways, its grid whole', async () => {
  await withPage({}, async (page) => {
    await openPhoto(page); // 80 x 60 stitches at zoom 10
    const preview = page.getByTestId('chart-preview');
    const sizes = await preview.evaluate((el) => ({
      overflowX: el.scrollWidth > el.clientWidth,
      overflowY: el.scrollHeight > el.clientHeight,
      grid: el.querySelector('.stitch-grid').getBoundingClientRect().width,
    }));
    // 80 squares of 10 px, 79 gaps of 1 px, 8 px padding and 1 px border on each side.
    assert.deepEqual(sizes, { overflowX: true, overflowY: true, grid: 897 });
    const inBox = (title) =>
      preview.evaluate((el, t) => {
        const outer = el.getBoundingClientRect();
        const sq = el.querySelector(`[title^="${t}"]`).getBoundingClientRect();
        return sq.left >= outer.left && sq.right <= outer.right && sq.top >= outer.top && sq.bottom <= outer.bottom;
      }, title);
    assert.equal(await inBox('X: 1, Y: 1 -'), true);
    assert.equal(await inBox('X: 80, Y: 60 -'), false);
    await preview.evaluate((el) => el.scrollTo(el.scrollWidth, el.scrollHeight));
    assert.equal(await inBox('X: 80, Y: 60 -'), true);
    assert.equal(await inBox('X: 1, Y: 1 -'), false);
  });
});

test('the About layer covers the corner button', async () => {
  await withPage({}, async (page) => {
    const corner = page.locator('.btn-donate-fixed');
    const { x, y, width, height } = await corner.boundingBox();
    const hit = (px, py) =>
      page.evaluate(([a, b]) => {
        const el = document.elementFromPoint(a, b);
        return el.closest('[data-testid="about-layer"]') ? 'layer' : el.closest('.btn-donate-fixed') ? 'corner' : 'other';
      }, [px, py]);
    assert.equal(await hit(x + width / 2, y + height / 2), 'corner');
    await page.getByRole('button', { name: 'ℹ️ About Tramelia' }).click();
    assert.equal(await hit(x + width / 2, y + height / 2), 'layer');
    await page.mouse.click(5, 5); // the dark layer outside the panel
    assert.equal(await page.getByRole('dialog').count(), 1);
    // Nor can the keyboard reach what lies behind the layer.
    for (let i = 0; i < 8; i++) {
      await page.keyboard.press('Tab');
      const where = await page.evaluate(() =>
        document.activeElement === document.body || document.activeElement.closest('[role="dialog"]') ? 'panel' : document.activeElement.outerHTML.slice(0, 60),
      );
      assert.equal(where, 'panel');
    }
  });
});

test('the corner button shows only its logo until the pointer reaches it', async () => {
  await withPage({ locale: 'pt-BR' }, async (page) => {
    const label = page.locator('.btn-donate-fixed span');
    const width = () => label.evaluate((el) => el.getBoundingClientRect().width);
    assert.equal(await width(), 0);
    await page.locator('.btn-donate-fixed').hover();
    await settled(page);
    const open = await width();
    assert.ok(open > 0 && open <= 80, `label ${open} px wide`);
    assert.equal(await label.textContent(), 'Apoiar');
  });
});

test('the disabled save button does not lift under the pointer', async () => {
  await withPage({ bridge: { holdSave: true } }, async (page) => {
    await openPhoto(page);
    const lookOf = (name) =>
      page.getByRole('button', { name }).evaluate((el) => {
        const s = getComputedStyle(el);
        return { transform: s.transform, cursor: s.cursor, opacity: s.opacity };
      });
    // An enabled primary button does lift: the hover rule is in force.
    await page.getByRole('button', { name: 'Change Photo' }).hover();
    await settled(page);
    assert.equal((await lookOf('Change Photo')).transform, 'matrix(1, 0, 0, 1, 0, -2)');
    await page.getByRole('button', { name: 'Save JPG' }).click();
    await page.getByRole('button', { name: 'Saving...' }).hover({ force: true });
    await settled(page);
    assert.deepEqual(await lookOf('Saving...'), { transform: 'none', cursor: 'not-allowed', opacity: '0.5' });
  });
});

test('keyboard focus shows the accent ring on every control; Escape closes About, focus back', async () => {
  await withPage({}, async (page) => {
    await openPhoto(page);
    const ringOf = () =>
      page.evaluate(() => {
        const el = document.activeElement;
        el.getAnimations().forEach((a) => a.finish()); // the corner button eases into its ring
        const s = getComputedStyle(el);
        const name = el.getAttribute('aria-label') || el.textContent.trim() || el.type;
        return [name, s.outlineStyle, s.outlineColor];
      });
    // Once round the page from the heading; the document itself takes no ring.
    await page.getByRole('heading', { name: 'Tramelia' }).click();
    const seen = [];
    for (let i = 0; i < 20; i++) {
      await page.keyboard.press('Tab');
      if (await page.evaluate(() => document.activeElement === document.body)) break;
      seen.push(await ringOf());
    }
    const names = seen.map(([name]) => name);
    for (const control of ['ℹ️ About Tramelia', 'Switch to Portuguese', 'Change Photo', 'Paper', 'Save JPG', 'PDF style', 'Chart (scroll with the arrow keys)', 'range', 'Fit', 'Support Project'])
      assert.ok(names.includes(control), `${control} is reached by Tab: ${names}`);
    for (const [name, style, colour] of seen)
      assert.deepEqual([name, style, colour], [name, 'solid', 'rgb(56, 189, 248)']);
    // A press with the pointer shows no ring.
    await page.getByRole('button', { name: 'Change Photo' }).click();
    assert.equal((await ringOf())[1], 'none');

    const about = page.getByRole('button', { name: 'ℹ️ About Tramelia' });
    await about.focus();
    await page.keyboard.press('Enter');
    assert.equal(await page.getByRole('dialog').count(), 1);
    assert.equal((await ringOf())[0], 'Close');
    await page.keyboard.press('Escape');
    assert.equal(await page.getByRole('dialog').count(), 0);
    assert.deepEqual(await ringOf(), ['ℹ️ About Tramelia', 'solid', 'rgb(56, 189, 248)']);
  });
});

test('a notice sits between the header\'s controls, covering none; the busy mark keeps its corner', async () => {
  const failSave = 'create /nada/grafico.jpg: No such file or directory';
  await withPage({ bridge: { failSave, holdConvert: true } }, async (page) => {
    await openPhoto(page);
    await page.getByRole('button', { name: 'Save JPG' }).click();
    const notice = page.getByRole('alert').locator('.notice');
    await notice.waitFor();
    assert.equal(await notice.locator('.notice-text').textContent(), 'The chart could not be saved. This file or folder does not exist.');
    assert.equal(await notice.locator('.notice-detail').textContent(), failSave);
    // The engine's text can be selected, to be copied into a question for help.
    assert.equal(await notice.locator('.notice-detail').evaluate((el) => getComputedStyle(el).userSelect), 'text');
    const box = await notice.boundingBox();
    assert.ok(box.y < 40, `notice at ${JSON.stringify(box)}`);
    // The header's controls stay free at both ends.
    for (const name of ['ℹ️ About Tramelia', 'Switch to Portuguese']) {
      const b = await page.getByRole('button', { name }).boundingBox();
      assert.ok(b.x + b.width < box.x || b.x > box.x + box.width, `${name} under the notice`);
    }
    await notice.getByRole('button', { name: 'Dismiss notice' }).click();
    assert.equal(await page.locator('.notice').count(), 0);

    // A conversion that does not answer: the mark shows in the box's top-right corner and
    // stays there while the chart under it scrolls.
    await page.getByRole('slider', { name: 'DMC Colors Qty' }).fill('12');
    const mark = page.getByTestId('busy');
    await page.waitForSelector('.busy-indicator.is-busy');
    await mark.evaluate((el) => el.getAnimations().forEach((a) => a.finish()));
    assert.equal(await mark.evaluate((el) => getComputedStyle(el).opacity), '1');
    assert.equal(await mark.textContent(), 'Processing...');
    const preview = page.getByTestId('chart-preview');
    const frame = await preview.boundingBox();
    const at = await mark.boundingBox();
    assert.ok(at.y > frame.y && at.y < frame.y + 30, `mark ${JSON.stringify(at)} in box ${JSON.stringify(frame)}`);
    assert.ok(at.x + at.width < frame.x + frame.width && at.x + at.width > frame.x + frame.width - 40);
    await preview.evaluate((el) => el.scrollTo(el.scrollWidth, el.scrollHeight));
    assert.deepEqual(await mark.boundingBox(), at);
    assert.equal(await page.locator('.stitch-pixel').count(), 80 * 60);
  });
});

// Every control of the page as the keyboard reaches it: its name, and its box in the window.
function controlsOf(page) {
  return page.evaluate(() => {
    const named = (el) => el.getAttribute('aria-label') || el.textContent.trim() || el.type;
    return [...document.querySelectorAll('button, select, input, [tabindex="0"]')]
      .map((el) => ({
        name: named(el),
        box: el.getBoundingClientRect().toJSON(),
        cut: el.tagName === 'BUTTON' && el.scrollWidth > el.clientWidth + 1,
      }))
      .filter((c) => c.box.width > 0 && c.box.height > 0);
  });
}

const overlaps = (a, b) =>
  Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;

// What is wrong with the layout now: controls over each other, out of the window, cut off.
async function layoutFaults(page) {
  const width = await page.evaluate(() => document.documentElement.clientWidth);
  const controls = await controlsOf(page);
  const faults = [];
  for (const c of controls) {
    if (c.box.left < 0 || c.box.right > width) faults.push(`${c.name} leaves the window: ${JSON.stringify(c.box)}`);
    if (c.cut) faults.push(`${c.name} is cut off`);
  }
  for (let i = 0; i < controls.length; i++)
    for (let j = i + 1; j < controls.length; j++)
      if (overlaps(controls[i].box, controls[j].box)) faults.push(`${controls[i].name} overlaps ${controls[j].name}`);
  return faults;
}

async function shot(page, name) {
  if (!process.env.TRAMELIA_SHOTS) return;
  await page.screenshot({ path: `${process.env.TRAMELIA_SHOTS}/${name}.png`, animations: 'disabled' });
}

const LONG_NAME = `${'bordado-da-vovó-'.repeat(15)}.jpg`; // 240 characters
const BIDI_NAME = 'invoice\u202egpj.pdf';

for (const [width, height] of [
  [1024, 700],
  [1280, 800],
]) {
  for (const locale of ['en-US', 'pt-BR']) {
    test(`at ${width} × ${height} (${locale}) nothing overlaps, leaves the window or lies under the corner button`, async () => {
      const failSave = `create /home/ana/${LONG_NAME}: Permission denied`;
      await withPage({ width, height, locale, bridge: { failSave } }, async (page) => {
        await openPhoto(page);
        await page.getByRole('button', { name: /^(Save JPG|Salvar JPG)$/ }).click();
        await page.locator('.notice').waitFor();
        await page.evaluate(() => document.getAnimations().forEach((a) => a.finish()));
        await shot(page, `${width}x${height}-${locale}`);
        assert.deepEqual(await layoutFaults(page), []);
        // The save buttons each stay on one line, as high as the open button.
        const heights = await page.$$eval('.file-actions .btn-primary:not(select)', (els) => els.map((el) => el.offsetHeight));
        assert.equal(new Set(heights).size, 1, `button heights ${heights}`);
        // However far the page is scrolled, the corner button covers no other control.
        const corner = await page.locator('.btn-donate-fixed').evaluate((el) => el.getAttribute('aria-label'));
        for (const at of [0.25, 0.5, 0.75, 1]) {
          await page.evaluate((f) => window.scrollTo(0, f * (document.documentElement.scrollHeight - innerHeight)), at);
          const controls = await controlsOf(page);
          const button = controls.find((c) => c.name === corner);
          const under = controls.filter((c) => c !== button && overlaps(c.box, button.box)).map((c) => c.name);
          assert.deepEqual(under, [], `scrolled to ${at * 100}%`);
        }
        await shot(page, `${width}x${height}-${locale}-bottom`);
      });
    });
  }
}

test('a long or right-to-left name wraps, keeps its × on screen and reads as it is', async () => {
  await withPage(
    { width: 1024, height: 700, bridge: { failSave: [`open /home/ana/${LONG_NAME}: Permission denied`, null], saveAs: `/home/ana/${BIDI_NAME}` } },
    async (page) => {
      await openPhoto(page);
      await page.getByRole('button', { name: 'Save JPG' }).click();
      const failed = page.getByRole('alert').locator('.notice');
      await failed.waitFor();
      const width = page.viewportSize().width;
      const cross = await failed.getByRole('button', { name: 'Dismiss notice' }).boundingBox();
      assert.ok(cross.x + cross.width <= width, `× at ${JSON.stringify(cross)}`);
      assert.deepEqual(await layoutFaults(page), []);
      assert.equal(await failed.locator('.notice-detail').textContent(), `open /home/ana/${LONG_NAME}: Permission denied`);
      // The next save works: the failure goes, the saved name shows its override as a code.
      await page.getByRole('button', { name: 'Save JPG' }).click();
      const done = page.getByRole('status').locator('.notice');
      await done.waitFor();
      assert.equal(await page.getByRole('alert').locator('.notice').count(), 0);
      assert.equal(await done.locator('.notice-text').textContent(), 'Saved invoice\\u202Egpj.pdf');
      assert.equal(await done.locator('bdi').count(), 1);
      await shot(page, 'bidi-name');
    },
  );
});

test('the focus comes back to the control that started a dialog, a save or a notice', async () => {
  await withPage({ bridge: { failSave: ['write /x.jpg: No space left on device', 'write /x.jpg: Text file busy', null], pickFiles: ['/home/ana/fotos/paisagem.png', ''] } }, async (page) => {
    await openPhoto(page);
    const focused = () =>
      page.evaluate(() => {
        const el = document.activeElement;
        return [el.getAttribute('aria-label') || el.textContent.trim(), getComputedStyle(el).outlineStyle];
      });
    const save = page.getByRole('button', { name: 'Save JPG' });
    // A failed save, started from the keyboard: the button has the focus and its ring again.
    await save.focus();
    await page.keyboard.press('Enter');
    await page.getByRole('alert').locator('.notice').waitFor();
    await page.waitForFunction(() => document.activeElement.textContent === 'Save JPG');
    assert.deepEqual(await focused(), ['Save JPG', 'solid']);
    // Escape takes the notice away and leaves the focus where it is.
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.notice').count(), 0);
    assert.deepEqual(await focused(), ['Save JPG', 'solid']);
    // Its × is the next stop after the About button; pressed, the focus goes back to the save.
    await page.keyboard.press('Enter');
    await page.getByRole('alert').locator('.notice').waitFor();
    await page.getByRole('button', { name: 'ℹ️ About Tramelia' }).focus();
    await page.keyboard.press('Tab');
    assert.deepEqual(await focused(), ['Dismiss notice', 'solid']);
    await page.keyboard.press('Enter');
    assert.equal(await page.locator('.notice').count(), 0);
    assert.deepEqual(await focused(), ['Save JPG', 'solid']);
    // A save that works, and an open dialog that is cancelled.
    await page.keyboard.press('Enter');
    await page.getByRole('status').locator('.notice').waitFor();
    await page.waitForFunction(() => document.activeElement.textContent === 'Save JPG');
    const open = page.getByRole('button', { name: 'Change Photo' });
    await open.focus();
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.__calls.filter((c) => c[0] === 'PickFile').length === 2);
    assert.deepEqual(await focused(), ['Change Photo', 'solid']);
  });
});

test('Fit shows the whole width when the box allows it; Tab reaches the chart, the keys scroll it', async () => {
  await withPage({ width: 1600, height: 1000 }, async (page) => {
    await openPhoto(page); // 80 x 60 at zoom 10: wider than the box
    const preview = page.getByTestId('chart-preview');
    const sizes = () =>
      preview.evaluate((el) => ({
        box: el.clientWidth,
        grid: el.querySelector('.stitch-grid').getBoundingClientRect().width,
        scrolls: el.scrollWidth > el.clientWidth,
      }));
    const zoom = () => page.getByRole('slider', { name: 'Stitch Zoom' }).inputValue();
    assert.equal((await sizes()).scrolls, true);
    await page.getByRole('button', { name: 'Fit' }).click();
    const fitted = Number(await zoom());
    const { box, grid, scrolls } = await sizes();
    assert.equal(scrolls, false);
    assert.ok(grid <= box && 80 * (fitted + 2) - 1 + 18 > box, `zoom ${fitted}: grid ${grid} in ${box}`);
    await shot(page, 'fit-80');

    // 200 stitches need 1017 px at the slider's smallest zoom: Fit goes as far as the slider.
    await page.getByRole('slider', { name: 'Size (Stitches)' }).fill('200');
    await page.waitForFunction(() => document.querySelector('.stitch-grid').style.gridTemplateColumns.startsWith('repeat(200,'));
    await page.getByRole('button', { name: 'Fit' }).click();
    assert.equal(await zoom(), '4');

    // Tab from the PDF style reaches the chart's box; the keys scroll it.
    await page.getByRole('combobox', { name: 'PDF style' }).focus();
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.testid), 'chart-preview');
    const at = () => preview.evaluate((el) => [el.scrollLeft, el.scrollTop]);
    assert.deepEqual(await at(), [0, 0]);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => document.querySelector('[data-testid="chart-preview"]').scrollTop === 40);
    assert.deepEqual(await at(), [40, 40]);
    await page.keyboard.press('End');
    const bottom = await preview.evaluate((el) => el.scrollHeight - el.clientHeight);
    await page.waitForFunction((b) => document.querySelector('[data-testid="chart-preview"]').scrollTop === b, bottom);
    await page.keyboard.press('PageUp');
    await page.keyboard.press('Control+Home');
    await page.waitForFunction(() => document.querySelector('[data-testid="chart-preview"]').scrollTop === 0);
    assert.deepEqual(await at(), [0, 0]);
    // The window itself did not scroll: the keys went to the chart alone.
    assert.equal(await page.evaluate(() => window.scrollY), 0);
  });
});
