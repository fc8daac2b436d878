// Chart view render bench: the part of a 200 x 300 chart (60,000 squares) that shows in its box,
// drawn by the page's painter against a plain canvas drawing the same squares, in headless
// Chromium; first drawing and zoom change, median of several rounds.
// Run: npm --prefix frontend run bench
import path from 'node:path';
import fs from 'node:fs';
import { fileURLToPath } from 'node:url';
import { buildInto, launchChromium, nodeModules, serve } from '../../frontend/tests/engine/harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const WIDTH = 200;
const HEIGHT = 300;
const ROUNDS = Number(process.env.ROUNDS || 9);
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

const samples = { viewBuild: [], plainBuild: [], viewZoom: [], plainZoom: [] };
for (let round = 0; round < ROUNDS; round++) {
  // Alternate which goes first so neither always meets a warmer engine.
  const order = round % 2 ? ['plain', 'view'] : ['view', 'plain'];
  for (const kind of order) {
    samples[`${kind}Build`].push(await page.evaluate((n) => window.bench.run(n), `${kind}Build`));
    for (const zoom of ZOOMS)
      samples[`${kind}Zoom`].push(await page.evaluate(([n, z]) => window.bench.run(n, z), [`${kind}Zoom`, zoom]));
    await page.evaluate((n) => window.bench.run(n), `${kind}Clear`);
  }
}
if (process.env.RAW) console.log(JSON.stringify(samples));
await browser.close();
server.close();
fs.rmSync(dir, { recursive: true, force: true });

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
};
const best = (xs) => Math.min(...xs);
const ms = (x) => `${x.toFixed(1)} ms`;
// Medians tell the usual case; on a busy machine the best rounds show the work itself.
const row = (what, react, dom, part, target) => {
  const r = samples[react].map((s) => s[part]);
  const d = samples[dom].map((s) => s[part]);
  const cells = [median(r), median(d), best(r), best(d)];
  const ratio = (a, b) => (b >= 0.05 ? `${(a / b).toFixed(2)}x` : '-');
  return `| ${what} | ${cells.map(ms).join(' | ')} | ${ratio(cells[0], cells[1])} | ${ratio(cells[2], cells[3])} | ${target} |`;
};
console.log(`chart view ${WIDTH} x ${HEIGHT} = ${WIDTH * HEIGHT} squares in a 900 x 600 box, headless Chromium, ${ROUNDS} rounds`);
console.log('| what | painter median | plain canvas median | painter best | plain best | ratio (median) | ratio (best) | target |');
console.log('| --- | --- | --- | --- | --- | --- | --- | --- |');
console.log(row('appear: draw, paint', 'viewBuild', 'plainBuild', 'total', '<= 1.3x'));
console.log(row('zoom change: draw, paint', 'viewZoom', 'plainZoom', 'total', '<= 1.3x'));
console.log(row('script part of the first drawing', 'viewBuild', 'plainBuild', 'script', ''));
console.log(row('script part of a zoom change', 'viewZoom', 'plainZoom', 'script', ''));
