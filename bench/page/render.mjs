// Chart grid render bench: a 200 x 300 chart (60,000 squares) through React against the same
// squares built directly with the DOM, in headless Chromium; build and zoom change, median
// of several rounds. Run: npm --prefix frontend run bench
import path from 'node:path';
import fs from 'node:fs';
import { fileURLToPath } from 'node:url';
import { buildInto, launchChromium, nodeModules, serve } from '../../frontend/tests/engine/harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const WIDTH = 200;
const HEIGHT = 300;
const ROUNDS = Number(process.env.ROUNDS || 7);
const ZOOMS = [4, 30, 12, 25, 10];

const dir = await buildInto({
  root: here,
  configFile: false,
  base: '/',
  resolve: {
    alias: {
      react: path.join(nodeModules, 'react'),
      'react-dom': path.join(nodeModules, 'react-dom'),
    },
  },
  server: { fs: { allow: [path.resolve(here, '../..')] } },
});
const server = await serve(dir);
const browser = await launchChromium();
const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
await page.goto(`http://127.0.0.1:${server.address().port}/`);
await page.waitForFunction(() => window.bench);
await page.evaluate(([w, h]) => window.bench.setChart(w, h), [WIDTH, HEIGHT]);

const samples = { reactBuild: [], domBuild: [], reactZoom: [], domZoom: [] };
for (let round = 0; round < ROUNDS; round++) {
  // Alternate which goes first so neither always meets a warmer engine.
  const order = round % 2 ? ['dom', 'react'] : ['react', 'dom'];
  for (const kind of order) {
    samples[`${kind}Build`].push(await page.evaluate((n) => window.bench.run(n), `${kind}Build`));
    const squares = await page.evaluate(() => window.bench.squares());
    if (squares !== WIDTH * HEIGHT) throw new Error(`${kind}: ${squares} squares`);
    for (const zoom of ZOOMS)
      samples[`${kind}Zoom`].push(await page.evaluate(([n, z]) => window.bench.run(n, z), [`${kind}Zoom`, zoom]));
    await page.evaluate((n) => window.bench.run(n), `${kind}Clear`);
  }
}
await browser.close();
server.close();
fs.rmSync(dir, { recursive: true, force: true });

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
};
const ms = (x) => `${x.toFixed(1)} ms`;
const of = (name, part) => median(samples[name].map((s) => s[part]));
const rows = [
  ['appear: build, layout, paint', of('reactBuild', 'total'), of('domBuild', 'total'), '<= 2x'],
  ['zoom change: repaint', of('reactZoom', 'total'), of('domZoom', 'total'), '<= 2x'],
  ['  of which script (build)', of('reactBuild', 'script'), of('domBuild', 'script'), ''],
  ['  of which script (zoom)', of('reactZoom', 'script'), of('domZoom', 'script'), ''],
];
console.log(`chart grid ${WIDTH} x ${HEIGHT} = ${WIDTH * HEIGHT} squares, headless Chromium, median of ${ROUNDS} rounds`);
console.log('| what | React page | plain DOM | ratio | target |');
console.log('| --- | --- | --- | --- | --- |');
for (const [what, react, dom, target] of rows)
  console.log(`| ${what} | ${ms(react)} | ${ms(dom)} | ${(react / dom).toFixed(2)}x | ${target} |`);
