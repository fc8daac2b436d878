// Runs the built page in headless Chromium: builds the sources into a temporary folder,
// serves it on 127.0.0.1 and opens it with a fake window.tramelia that answers from charts
// made by code. Needs no part of the native program.
import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';
import { build } from 'vite';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { fakeBridge } from './fakeBridge.js';

const frontendDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const CHROMIUM = process.env.TRAMELIA_CHROMIUM || '/usr/bin/chromium';

const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--force-color-profile=srgb',
];

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.woff': 'font/woff',
  '.woff2': 'font/woff2',
};

// Builds a page with Vite into a new temporary folder and returns the folder. `config` adds
// to (or, with configFile: false, replaces) the page's own Vite settings.
export async function buildInto(config = { root: frontendDir }) {
  const outDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tramelia-page-'));
  await build({ logLevel: 'error', ...config, build: { ...config.build, outDir, emptyOutDir: true } });
  return outDir;
}

export const nodeModules = path.join(frontendDir, 'node_modules');

export function launchChromium() {
  if (!fs.existsSync(CHROMIUM))
    throw new Error(`no Chromium at ${CHROMIUM}: run scripts/deps.sh or set TRAMELIA_CHROMIUM`);
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_FLAGS });
}

// Serves a folder on 127.0.0.1 at a free port.
export function serve(dir) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const file = path.join(dir, url.pathname === '/' ? 'index.html' : url.pathname);
    if (!file.startsWith(dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Starts everything once; open() gives a fresh page (own context) per call.
export async function startPage() {
  const dir = await buildInto();
  const server = await serve(dir);
  const browser = await launchChromium();
  const origin = `http://127.0.0.1:${server.address().port}/`;

  async function open({ width = 1280, height = 800, locale = 'en-US', bridge = {} } = {}) {
    const context = await browser.newContext({
      viewport: { width, height },
      deviceScaleFactor: 1,
      locale,
    });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (err) => errors.push(err));
    await page.addInitScript(fakeBridge, bridge);
    await page.goto(origin);
    await page.waitForSelector('.main-container');
    return { page, context, errors };
  }

  async function stop() {
    await browser.close();
    await new Promise((resolve) => server.close(resolve));
    fs.rmSync(dir, { recursive: true, force: true });
  }

  return { open, stop, origin };
}

// One page server for a test file, started before its tests and stopped after them. Answers
// { withPage, origin }: `withPage(options, body)` runs `body(page)` on a fresh page
// (`defaults`, then `options`) and fails when the page threw anything meanwhile; `origin()` is
// the server's address.
export function servePages(defaults = {}) {
  let pages;
  before(async () => {
    pages = await startPage();
  });
  after(async () => {
    await pages?.stop();
  });
  async function withPage(options, body) {
    const opened = await pages.open({ ...defaults, ...options });
    try {
      await body(opened.page);
      assert.deepEqual(opened.errors.map(String), []);
    } finally {
      await opened.context.close();
    }
  }
  return { withPage, origin: () => pages.origin };
}

// Opens a photo through the page's own button and waits for its chart.
export async function openPhoto(page) {
  await page.getByRole('button', { name: /Open Photo|Abrir Foto/ }).click();
  await page.waitForSelector('[data-testid="chart-canvas"]');
}

// Reads one pixel of a screenshot (PNG decoded by the page's own engine).
export async function pixelsOf(page, clip) {
  const png = await page.screenshot({ clip, animations: 'disabled' });
  return page.evaluate(
    async ({ b64, w, h }) => {
      const img = new Image();
      img.src = `data:image/png;base64,${b64}`;
      await img.decode();
      const canvas = document.createElement('canvas');
      canvas.width = w;
      canvas.height = h;
      const ctx = canvas.getContext('2d');
      ctx.drawImage(img, 0, 0);
      return Array.from(ctx.getImageData(0, 0, w, h).data);
    },
    { b64: png.toString('base64'), w: clip.width, h: clip.height },
  );
}

// Where square (col, row) from 0 of the chart on screen is, in the window ({ x, y, width,
// height }), from its content's box as the page lays it out (squares from 4 px up).
export function squareBox(page, col, row) {
  return page.evaluate(
    ([c, r]) => {
      const content = document.querySelector('[data-testid="chart-content"]');
      const canvas = content.querySelector('canvas');
      const [, w] = /(\d+) ×/.exec(canvas.getAttribute('aria-label'));
      const rect = content.getBoundingClientRect();
      const drawn = canvas.getBoundingClientRect();
      // The canvas shows the content from its own place in it (it stays in the box's view),
      // moved by less than a pixel onto the screen's pixels.
      const left = drawn.left - Math.round(drawn.left - rect.left);
      const top = drawn.top - Math.round(drawn.top - rect.top);
      const pitch = (rect.width - 18 + 1) / Number(w);
      return { x: left + 9 + c * pitch, y: top + 9 + r * pitch, width: pitch - 1, height: pitch - 1 };
    },
    [col, row],
  );
}

// The colour '#rrggbb' the window shows at the middle of square (col, row).
export async function squareColour(page, col, row) {
  const b = await squareBox(page, col, row);
  const px = await pixelsOf(page, { x: Math.floor(b.x + b.width / 2), y: Math.floor(b.y + b.height / 2), width: 1, height: 1 });
  return `#${px.slice(0, 3).map((v) => v.toString(16).padStart(2, '0')).join('')}`;
}

// Waits for two frames of the page: what a scroll or a key asked for is drawn by then.
export const frames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
