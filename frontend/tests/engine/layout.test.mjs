// Layout facts that only a real engine shows, checked in headless Chromium.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { frames, openPhoto, pixelsOf, squareBox, squareColour, servePages } from './harness.mjs';

const { withPage, origin } = servePages();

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
  const elsewhere = requests.filter((u) => !u.startsWith(origin()) && !u.startsWith('data:'));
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
  // the chart starts at its left edge instead of being centred on a half pixel.
  await withPage({ width: 1300 }, async (page) => {
    await openPhoto(page);
    await page.getByRole('slider', { name: 'Size (Stitches)' }).fill('200');
    await page.getByRole('img', { name: /^Chart, 200 × 150 stitches/ }).waitFor();
    await page.getByRole('slider', { name: 'Stitch Zoom' }).fill('4');
    await page.mouse.move(1, 1);
    // The slider scrolled into view may have scrolled the chart's first row away.
    await page.evaluate(() => document.querySelector('.chart-preview').scrollIntoView({ block: 'start' }));
    await settled(page);
    const hex = await page.evaluate(() => window.__chartFor(200).pixels[0][9]);
    const box = await squareBox(page, 9, 0);
    assert.deepEqual([box.width, box.height], [4, 4]);
    assert.ok(Number.isInteger(box.x), `square starts on a whole pixel (${box.x})`);
    const y = Math.floor(box.y + box.height / 2);
    const row = await pixelsOf(page, { x: box.x, y, width: 5, height: 1 });
    const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
    const expected = [
      [r, g, b],
      [r, g, b],
      [r * 0.3, g * 0.3, b * 0.3],
      [r * 0.3, g * 0.3, b * 0.3],
      [0x44, 0x44, 0x44],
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
      chart: el.querySelector('[data-testid="chart-content"]').getBoundingClientRect().width,
    }));
    // 80 squares of 10 px, 79 gaps of 1 px, 8 px padding and 1 px border on each side.
    assert.deepEqual(sizes, { overflowX: true, overflowY: true, chart: 897 });
    const outer = await preview.evaluate((el) => {
      const r = el.getBoundingClientRect();
      return { left: r.left + el.clientLeft, top: r.top + el.clientTop, right: r.left + el.clientLeft + el.clientWidth, bottom: r.top + el.clientTop + el.clientHeight };
    });
    const inBox = async (c, r) => {
      const sq = await squareBox(page, c, r);
      return sq.x >= outer.left && sq.x + sq.width <= outer.right && sq.y >= outer.top && sq.y + sq.height <= outer.bottom;
    };
    const hex = (c, r) => page.evaluate(([x, y]) => window.__chartFor(80).pixels[y][x], [c, r]);
    assert.equal(await inBox(0, 0), true);
    assert.equal(await squareColour(page, 0, 0), await hex(0, 0));
    assert.equal(await inBox(79, 59), false);
    await preview.evaluate((el) => el.scrollTo(el.scrollWidth, el.scrollHeight));
    await page.waitForFunction(() => document.querySelector('[data-testid="chart-preview"]').scrollTop > 0);
    await frames(page);
    assert.equal(await inBox(79, 59), true);
    assert.equal(await inBox(0, 0), false);
    // Drawn where it has come into the box: the last column and row in their threads' colours
    // (the overview lies over the last corner).
    await page.mouse.move(1, 1);
    assert.equal(await squareColour(page, 79, 30), await hex(79, 30));
    assert.equal(await squareColour(page, 60, 59), await hex(60, 59));
    assert.equal(await squareColour(page, 40, 30), await hex(40, 30));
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
    for (let i = 0; i < 60; i++) {
      await page.keyboard.press('Tab');
      if (await page.evaluate(() => document.activeElement === document.body)) break;
      seen.push(await ringOf());
    }
    const names = seen.map(([name]) => name);
    for (const control of ['ℹ️ About Tramelia', 'Switch to Portuguese', 'Change Photo', 'Paper', 'Save JPG', 'PDF style', 'Chart (the arrows move the cursor, Space applies the tool)', 'Pencil', 'range', 'Fit', 'Support Project'])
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
    assert.equal(await page.getByRole('img', { name: /^Chart, 80 × 60 stitches/ }).count(), 1);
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
        pinned: Boolean(el.closest('.is-pinned')),
      }))
      .filter((c) => c.box.width > 0 && c.box.height > 0);
  });
}

const overlaps = (a, b) =>
  Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;

// What is wrong with the layout now: controls over each other, out of the window, cut off. The
// tool bar pinned to the window's top (the keyboard in the thread list, the page scrolled) lies
// over the page on purpose; its own controls still may not overlap each other.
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
      if (controls[i].pinned === controls[j].pinned && overlaps(controls[i].box, controls[j].box)) faults.push(`${controls[i].name} overlaps ${controls[j].name}`);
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

// How many rows a list of boxes lies on: a box that starts below the row before it starts a row.
function rowsOf(boxes) {
  let rows = 0;
  let bottom = -Infinity;
  for (const b of [...boxes].sort((x, y) => x.top - y.top)) {
    if (b.top >= bottom) rows++;
    bottom = b.top >= bottom ? b.bottom : Math.max(bottom, b.bottom);
  }
  return rows;
}

// At a desktop's common sizes the opens and saves lie on one row and the tools on another, their
// groups whole; the chosen thread and the last edit's words beside them where there is room, else
// on one line below them.
for (const [width, height] of [
  [1280, 800],
  [1366, 768],
  [1920, 1080],
]) {
  for (const locale of ['en-US', 'pt-BR']) {
    test(`at ${width} × ${height} (${locale}) the file actions and the tools each lie on one row`, async () => {
      await withPage({ width, height, locale }, async (page) => {
        await openPhoto(page);
        await shot(page, `bar-${width}x${height}-${locale}`);
        const boxes = (selector) => page.$$eval(selector, (els) => els.map((el) => el.getBoundingClientRect().toJSON()));
        assert.equal(rowsOf(await boxes('.file-actions .btn-primary')), 1);
        const tools = await boxes('.edit-bar .tool-button');
        assert.equal(rowsOf(tools), 1);
        const bar = (await boxes('.edit-bar'))[0];
        const line = (await boxes('.edit-status'))[0].height;
        const toolsHeight = Math.max(...tools.map((b) => b.bottom)) - Math.min(...tools.map((b) => b.top));
        assert.ok(bar.height <= toolsHeight + line + 8, `the bar is ${bar.height} px high, its tools ${toolsHeight}`);
        assert.deepEqual(await layoutFaults(page), []);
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
    // Its × is the next stop after the About and Keys buttons; pressed, the focus goes back to
    // the save.
    await page.keyboard.press('Enter');
    await page.getByRole('alert').locator('.notice').waitFor();
    await page.getByRole('button', { name: 'Keys' }).focus();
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

test('Fit shows the whole chart, however large; Tab reaches the chart, the keys scroll it', async () => {
  await withPage({ width: 1600, height: 1000 }, async (page) => {
    await openPhoto(page); // 80 x 60 at zoom 10: wider than the box
    const preview = page.getByTestId('chart-preview');
    const sizes = () =>
      preview.evaluate((el) => {
        const chart = el.querySelector('[data-testid="chart-content"]').getBoundingClientRect();
        return { box: [el.clientWidth, el.clientHeight], chart: [chart.width, chart.height], scrolls: el.scrollWidth > el.clientWidth || el.scrollHeight > el.clientHeight };
      });
    const zoom = () => page.getByRole('slider', { name: 'Stitch Zoom' }).inputValue();
    assert.equal((await sizes()).scrolls, true);
    await page.getByRole('button', { name: 'Fit' }).click();
    const fitted = Number(await zoom());
    const { box, chart, scrolls } = await sizes();
    assert.equal(scrolls, false);
    // Whole, and one pixel more a square would not fit one way or the other.
    assert.ok(chart[0] <= box[0] && chart[1] <= box[1], `zoom ${fitted}: chart ${chart} in ${box}`);
    assert.ok(80 * (fitted + 2) - 1 + 18 > box[0] || 60 * (fitted + 2) - 1 + 18 > box[1], `zoom ${fitted} in ${box}`);
    assert.equal(await page.getByTestId('chart-overview').count(), 0);
    await shot(page, 'fit-80');

    // 200 × 150 needs squares below 4 px here: Fit goes below the slider, the whole chart shows.
    await page.getByRole('slider', { name: 'Size (Stitches)' }).fill('200');
    await page.getByRole('img', { name: /^Chart, 200 × 150 stitches/ }).waitFor();
    await page.getByRole('button', { name: 'Fit' }).click();
    await page.waitForFunction(() => Number(document.querySelector('input[type=range][aria-valuetext$="px"]')?.getAttribute('aria-valuetext')?.replace('px', '')) < 4);
    const whole = await sizes();
    assert.equal(whole.scrolls, false);
    assert.ok(whole.chart[0] > whole.box[0] * 0.7 || whole.chart[1] > whole.box[1] * 0.9, `${whole.chart} in ${whole.box}`);
    await page.getByRole('slider', { name: 'Stitch Zoom' }).fill('4');
    await preview.evaluate((el) => el.scrollTo(0, 0));

    // Tab from the last save button reaches the tool bar, Details, then the chart's box; the arrows move
    // the keyboard's square over the chart, and Space paints there with the pencil.
    // A thread other than the sky's is chosen by a click on its chip.
    await page.locator('.chip-choose').last().click();
    await page.getByRole('button', { name: 'Save Chart As…' }).focus();
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Pencil');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Details');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.testid), 'chart-preview');
    const at = () => preview.evaluate((el) => [el.scrollLeft, el.scrollTop]);
    assert.deepEqual(await at(), [0, 0]);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowDown');
    // The keyboard's square is ringed in white, and said.
    const square = await squareBox(page, 1, 1);
    const ring = await pixelsOf(page, { x: square.x - 2, y: square.y + 2, width: 1, height: 1 });
    assert.deepEqual(ring.slice(0, 3), [255, 255, 255]);
    const chosen = await page.locator('.chip-choose[aria-pressed="true"] .chip-swatch').evaluate((el) => getComputedStyle(el).getPropertyValue('--swatch'));
    const said = page.getByTestId('square-said');
    assert.match(await said.textContent(), /^Column 2, row 2: /);
    await page.keyboard.press('Space');
    assert.equal(await squareColour(page, 1, 1), chosen.trim());
    assert.match(await page.getByTestId('edit-status').textContent(), /^1 stitch painted /);
    const name = await page.getByTestId('chosen-thread').evaluate((el) => el.textContent.replace(/^Chosen thread: /, ''));
    assert.equal(await said.textContent(), `Column 2, row 2: ${name}`);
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

for (const locale of ['en-US', 'pt-BR']) {
  test(`a chart file at 1024 × 700 (${locale}): its buttons, the greyed photo controls and their caption, bare squares as fabric`, async () => {
    const kept = [
      { Section: 'backstitches', Count: 12, XML: '<backstitch/>' },
      { Section: 'ornaments_inc_knots_and_beads', Count: 3, XML: '<object/>' },
    ];
    await withPage({ width: 1024, height: 700, locale, bridge: { chartFile: { kept } } }, async (page) => {
      const pt = locale === 'pt-BR';
      await page.getByRole('button', { name: pt ? 'Abrir Gráfico' : 'Open Chart' }).click();
      await page.waitForSelector('[data-testid="chart-canvas"]');
      await page.evaluate(() => document.getAnimations().forEach((a) => a.finish()));
      await shot(page, `chart-file-${locale}`);
      assert.deepEqual(await layoutFaults(page), []);
      // Open Photo, Open Chart and the saves, Save Chart and Save Chart As among them, each on one
      // line, one height.
      const heights = await page.$$eval('.file-actions button.btn-primary', (els) => els.map((el) => el.offsetHeight));
      assert.equal(heights.length, 6);
      assert.equal(new Set(heights).size, 1, `button heights ${heights}`);
      // The caption spans the panel above the controls it explains, which look unavailable.
      const caption = await page.locator('.controls-caption').boundingBox();
      const sliders = page.getByRole('slider');
      const size = await sliders.first().boundingBox();
      assert.ok(caption.y + caption.height <= size.y, `caption ${JSON.stringify(caption)} above ${JSON.stringify(size)}`);
      assert.equal(await sliders.first().evaluate((el) => getComputedStyle(el).opacity), '0.45');
      assert.equal(await sliders.nth(2).evaluate((el) => getComputedStyle(el).opacity), '1');
      // A bare square is the cloth's off-white with a darker hole at its middle.
      await page.getByRole('slider').nth(2).fill('20');
      // The chart file's top row is bare.
      await page.getByTestId('chart-preview').scrollIntoViewIfNeeded();
      await page.getByTestId('chart-preview').evaluate((el) => el.scrollTo(0, 0));
      await frames(page);
      await page.mouse.move(0, 0);
      const square = await squareBox(page, 0, 0);
      const px = await pixelsOf(page, { x: Math.round(square.x), y: Math.round(square.y), width: 20, height: 20 });
      const at = (x, y) => px.slice((y * 20 + x) * 4, (y * 20 + x) * 4 + 3);
      assert.deepEqual(at(2, 2), [0xf6, 0xf3, 0xea]);
      assert.ok(at(10, 10)[0] < 0xd0, `middle ${at(10, 10)}`);
      const note = await page.getByTestId('kept-note').textContent();
      assert.match(note, pt ? /12 pontos atrás, 3 nós e miçangas\.$/ : /12 backstitches, 3 knots and beads\.$/);
      assert.equal(await page.title(), '\u2068jardim.oxs\u2069 — tramelia');
    });
  });
}

// The colour of every square of the chart on screen, row by row, read from one screenshot of
// the chart's canvas (the whole chart in the box).
async function squareColours(page, width, height) {
  const first = await squareBox(page, 0, 0);
  const pitch = first.width + 1;
  const clip = { x: Math.floor(first.x), y: Math.floor(first.y), width: Math.ceil(width * pitch), height: Math.ceil(height * pitch) };
  const px = await pixelsOf(page, clip);
  return Array.from({ length: height }, (_, r) =>
    Array.from({ length: width }, (_, c) => {
      const i = ((Math.floor(r * pitch + first.height / 2)) * clip.width + Math.floor(c * pitch + first.width / 2)) * 4;
      return `#${px.slice(i, i + 3).map((v) => v.toString(16).padStart(2, '0')).join('')}`;
    }),
  );
}
const colourOf = (hexOrRgb) =>
  hexOrRgb.startsWith('#') ? hexOrRgb : `#${hexOrRgb.match(/\d+/g).slice(0, 3).map((n) => Number(n).toString(16).padStart(2, '0')).join('')}`;

// Adds thread `code` through Add thread, typing its code and taking it with Enter.
async function addThread(page, code, pt = false) {
  const add = page.getByRole('button', { name: pt ? 'Adicionar linha' : 'Add thread' });
  await add.click();
  const search = page.getByRole('combobox', { name: pt ? 'Código ou nome da linha' : 'Thread code or name' });
  await search.fill(code);
  await page.locator('.add-thread-option').first().waitFor();
  await page.keyboard.press('Enter');
}

test('Add thread at 1024 × 700: the search lies in the window by its button, the keys walk it and keep the thread in sight', async () => {
  await withPage({ width: 1024, height: 700, locale: 'pt-BR' }, async (page) => {
    await openPhoto(page);
    const add = page.getByRole('button', { name: 'Adicionar linha' });
    await add.scrollIntoViewIfNeeded();
    const button = await add.boundingBox();
    // Beside the heading, at the card's right, on the heading's line.
    const heading = await page.locator('.palette-heading').boundingBox();
    assert.ok(button.x > heading.x + heading.width, `button ${JSON.stringify(button)} heading ${JSON.stringify(heading)}`);
    assert.ok(Math.abs(button.y + button.height / 2 - (heading.y + heading.height / 2)) < 4);
    assert.deepEqual(await layoutFaults(page), []);

    await add.click();
    const search = page.getByRole('combobox', { name: 'Código ou nome da linha' });
    await page.locator('.add-thread-option').first().waitFor();
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('role')), 'combobox');
    assert.equal(await add.getAttribute('aria-expanded'), 'true');
    const panel = await page.locator('.add-thread-panel').boundingBox();
    const view = await page.evaluate(() => ({ width: document.documentElement.clientWidth, height: innerHeight }));
    assert.ok(panel.x >= 0 && panel.y >= 0 && panel.x + panel.width <= view.width && panel.y + panel.height <= view.height, `panel ${JSON.stringify(panel)}`);
    assert.ok(panel.y + panel.height <= button.y || panel.y >= button.y + button.height, 'the search lies over its own button');
    await shot(page, 'add-thread-open');

    // Far down the list with the arrows: the thread under them scrolls into the list's view and
    // is the one a screen reader is told of.
    const list = page.getByRole('listbox', { name: 'Linhas DMC' });
    const all = await list.getByRole('option').count();
    assert.ok(all > 20, `${all} threads`);
    for (let i = 0; i < 20; i++) await page.keyboard.press('ArrowDown');
    const active = page.locator('[role="option"][aria-selected="true"]');
    assert.equal(await active.getAttribute('id'), await search.getAttribute('aria-activedescendant'));
    assert.equal(await active.evaluate((el) => [...el.parentElement.children].indexOf(el)), 20);
    const inList = await list.boundingBox();
    const option = await active.boundingBox();
    assert.ok(option.y >= inList.y - 0.5 && option.y + option.height <= inList.y + inList.height + 0.5, `option ${JSON.stringify(option)} in ${JSON.stringify(inList)}`);

    // A code's start: 150 to 159; the third is taken with Enter.
    await search.fill('15');
    assert.deepEqual(await list.getByRole('option').locator('.chip-code').allTextContents(), ['150', '151', '152', '153', '154', '155', '156', '157', '158', '159']);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await list.waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Adicionar linha');
    const chip = page.locator('.chip-choose[aria-pressed="true"]');
    assert.equal(await chip.locator('.chip-code').textContent(), '152');
    assert.equal(await chip.locator('[data-testid="chip-count"]').textContent(), '0 pontos');
    assert.equal(await page.getByTestId('chosen-thread').textContent(), 'Linha escolhida: 152 Medium Light Shell Pink');
    assert.deepEqual(await layoutFaults(page), []);

    // Escape closes it from anywhere in the search, the keyboard back on the button; so does a
    // click elsewhere, leaving the keyboard where the click put it.
    await add.click();
    await search.fill('gray');
    await page.keyboard.press('Escape');
    await list.waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Adicionar linha');
    await add.click();
    await list.waitFor();
    await page.locator('.palette-heading').click();
    await list.waitFor({ state: 'detached' });
  });
});

test('a pencil drag with the real mouse paints every square it crosses, however fast, as one undo step', async () => {
  await withPage({ width: 1280, height: 800 }, async (page) => {
    await openPhoto(page); // 80 x 60 at zoom 10
    await addThread(page, '413'); // a grey the landscape has nowhere
    // Zoom 5: the whole chart in the box, so that one screenshot reads every square.
    await page.getByRole('slider', { name: 'Stitch Zoom' }).fill('5');
    await page.getByTestId('chart-preview').scrollIntoViewIfNeeded();
    await page.mouse.move(1, 1);
    const before = await squareColours(page, 80, 60);
    const centre = async (x, y) => {
      const b = await squareBox(page, x, y);
      return [b.x + b.width / 2, b.y + b.height / 2];
    };
    // All within the box's first view: the pointer never leaves the grid.
    const path = [[2, 3], [30, 3], [30, 20], [15, 35]];
    const points = [];
    for (const [x, y] of path) points.push(await centre(x, y));
    await page.mouse.move(...points[0]);
    await page.mouse.down();
    await page.mouse.move(...points[1], { steps: 1 }); // one event 28 squares away
    await page.mouse.move(...points[2], { steps: 4 });
    await page.mouse.move(...points[3], { steps: 3 }); // a diagonal, 5 squares an event
    await page.mouse.up();

    const expected = new Set();
    for (let x = 2; x <= 30; x++) expected.add(`${x},3`);
    for (let y = 3; y <= 20; y++) expected.add(`30,${y}`);
    for (let k = 0; k <= 15; k++) expected.add(`${30 - k},${20 + k}`);
    await page.mouse.move(1, 1);
    const after = await squareColours(page, 80, 60);
    const grey = '#56565a';
    const painted = [];
    after.forEach((row, y) => row.forEach((c, x) => c === grey && painted.push(`${x},${y}`)));
    assert.deepEqual(painted.sort(), [...expected].sort());
    assert.equal(await page.getByTestId('edit-status').textContent(), `${expected.size} stitches painted 413 Dark Pewter Gray`);
    const chip = page.locator('.chip-choose[aria-pressed="true"]');
    assert.equal(await chip.locator('[data-testid="chip-count"]').textContent(), `${expected.size} stitches`);

    // One step: one undo gives every square its thread back, one redo paints them all again.
    await page.getByRole('button', { name: 'Undo' }).click();
    await page.mouse.move(1, 1);
    assert.deepEqual(await squareColours(page, 80, 60), before);
    assert.equal(await page.getByRole('button', { name: 'Undo' }).isDisabled(), true);
    await page.getByRole('button', { name: 'Redo' }).click();
    await page.mouse.move(1, 1);
    assert.deepEqual(await squareColours(page, 80, 60), after);
  });
});

test('Blends wait for Full DMC; a blend’s chip shows its two strands side by side, its squares their mix', async () => {
  await withPage({ width: 1280, height: 800 }, async (page) => {
    await openPhoto(page);
    const blends = page.getByRole('checkbox', { name: 'Blends' });
    assert.equal(await blends.isDisabled(), true);
    assert.equal(await page.locator(`#${CSS_escape(await blends.getAttribute('aria-describedby'))}`).textContent(), 'Blends need Full DMC.');
    await page.getByRole('button', { name: 'Full DMC' }).click();
    await blends.check();
    const chip = page.locator('.chip-blend');
    await chip.waitFor();
    assert.equal(await chip.locator('.chip-code').textContent(), '3325 + 3865');
    assert.equal(await chip.locator('.chip-name').textContent(), 'Baby Blue + Winter White');
    // The heading gives the threads to buy beside the entries, and keeps to its line.
    const heading = page.locator('.palette-heading');
    assert.match(await heading.textContent(), /^DMC Palette Used \(\d+ colors, \d+ threads to buy\)$/);
    const { height: headingHeight } = await heading.boundingBox();
    const fontSize = await heading.evaluate((el) => parseFloat(getComputedStyle(el).fontSize));
    assert.ok(headingHeight < 2 * fontSize, `heading ${headingHeight}px for type of ${fontSize}px`);
    await page.evaluate(() => document.getAnimations().forEach((a) => a.finish()));
    await chip.scrollIntoViewIfNeeded();
    await page.mouse.move(0, 0);
    const [first, second] = await chip.locator('.chip-swatch').evaluateAll((els) => els.map((el) => el.getBoundingClientRect().toJSON()));
    assert.ok(Math.abs(first.y - second.y) < 0.5 && second.x >= first.x + first.width, `${JSON.stringify(first)} ${JSON.stringify(second)}`);
    const at = async (box) => {
      const px = await pixelsOf(page, { x: Math.round(box.x + box.width / 2) - 1, y: Math.round(box.y + box.height / 2) - 1, width: 2, height: 2 });
      return colourOf(`rgb(${px.slice(0, 3).join(',')})`);
    };
    assert.equal(await at(first), '#b8d2e6');
    assert.equal(await at(second), '#f9f7f1');
    await shot(page, 'blend-chip');
    // The sky's squares of the blend show the mix of its two strands.
    await page.getByRole('slider', { name: 'Stitch Zoom' }).fill('5');
    await page.getByTestId('chart-preview').scrollIntoViewIfNeeded();
    await page.mouse.move(1, 1);
    const sky = (await squareColours(page, 80, 60)).flat().filter((c) => c === '#dbe6ed').length;
    assert.ok(sky > 0);
    assert.deepEqual(await layoutFaults(page), []);
  });
});

const CSS_escape = (id) => id.replace(/:/g, '\\:');

test('the Details form names a character a chart file cannot keep inside its card, in both languages', async () => {
  for (const [locale, open, title, done] of [
    ['en-US', 'Details', 'Title', 'Done'],
    ['pt-BR', 'Detalhes', 'Título', 'Concluir'],
  ]) {
    await withPage({ width: 1024, height: 700, locale }, async (page) => {
      await openPhoto(page);
      await page.getByRole('button', { name: open, exact: true }).click();
      await page.getByRole('textbox', { name: title }).fill('Rosa\u001b[1m vermelha');
      const problem = page.getByRole('alert').filter({ hasText: 'U+001B' });
      await problem.waitFor();
      const [card, box] = await Promise.all([
        page.locator('.question-card').boundingBox(),
        problem.boundingBox(),
      ]);
      assert.ok(box.x >= card.x && box.x + box.width <= card.x + card.width, JSON.stringify({ card, box }));
      assert.ok(box.y >= card.y && box.y + box.height <= card.y + card.height, JSON.stringify({ card, box }));
      assert.equal(await page.getByRole('button', { name: done }).isDisabled(), true);
      await shot(page, `details-problem-${locale}`);
    });
  }
});
