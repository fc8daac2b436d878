// Runs inside the shipped page, after its own script: opens the photo (the test's dialog answers
// it), makes one edit with the keyboard (the eraser on the top left stitch), undoes it when the
// test asks for a chart with nothing unsaved, and hands over to the test, which closes the window.
const Probe = window.tramelia.Probe;
const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitFor(what, test, timeout = 60000) {
  const end = performance.now() + timeout;
  while (!(await test())) {
    if (performance.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(20);
  }
}

const key = (target, name, extra = {}) =>
  target.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true, ...extra }));

async function run() {
  const fx = await Probe.Fixtures();
  // The test counts the save dialogs the page has heard were cancelled (their answer, "", comes
  // through JSON.parse, as every answer of the bridge), once the page has taken the answer.
  const parse = JSON.parse;
  JSON.parse = function (text, ...rest) {
    const value = parse.call(this, text, ...rest);
    if (value === '') setTimeout(() => Probe.SaveEnded(), 0);
    return value;
  };

  await waitFor('the page', () => document.querySelector('button.btn-primary') && document.querySelector('.language-toggle'));
  const wanted = fx.lang === 'pt' ? 'PT' : 'EN';
  if (!document.querySelector('.language-toggle').textContent.includes(wanted)) document.querySelector('.language-toggle').click();
  await waitFor(`the page in ${fx.lang}`, () => document.querySelector('.language-toggle').textContent.includes(wanted));

  document.querySelector('button.btn-primary').click();
  await waitFor('the chart', () => document.querySelector('.chart-preview canvas[role="img"]'));

  key(document.body, 'e');
  await waitFor('the eraser chosen', () => document.querySelectorAll('.edit-tools [aria-pressed]')[3]?.getAttribute('aria-pressed') === 'true');
  const box = document.querySelector('.chart-preview');
  box.focus();
  key(box, 'ArrowRight');
  await frame();
  await frame();
  key(box, ' ');
  await waitFor('the mark of unsaved edits', () => document.title.startsWith('• '));
  await waitFor('the window told of the edits', () => Probe.Asks());
  if (fx.undo) {
    key(document.body, 'z', { ctrlKey: true });
    await waitFor('the mark gone', () => !document.title.startsWith('• '));
    await waitFor('the window told nothing is unsaved', async () => !(await Probe.Asks()));
  }
  await Probe.Drive();
}

run().catch((e) => Probe.Fail(String(e && e.stack ? e.stack : e)));
