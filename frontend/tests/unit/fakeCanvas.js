// A small 2D canvas for jsdom, which has none: it keeps RGBA pixels and paints what the chart's
// painter uses (fillRect with a colour, putImageData, drawImage scaled to the nearest pixel,
// rectangle clips); paths, arcs and text are accepted and not painted. `pixelAt(canvas, x, y)`
// reads one pixel back as '#rrggbb'. Enough to see which colour each square shows.
const buffers = new WeakMap();

function bufferOf(canvas) {
  let b = buffers.get(canvas);
  if (!b || b.width !== canvas.width || b.height !== canvas.height) {
    b = { width: canvas.width, height: canvas.height, data: new Uint8ClampedArray(canvas.width * canvas.height * 4) };
    buffers.set(canvas, b);
  }
  return b;
}

function parseColour(style) {
  if (style.startsWith('#')) {
    const hex = style.length === 4 ? `#${[...style.slice(1)].map((d) => d + d).join('')}` : style;
    return [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).concat(1);
  }
  const n = style.match(/[\d.]+/g).map(Number);
  return [n[0], n[1], n[2], n[3] ?? 1];
}

class FakeContext {
  constructor(canvas) {
    this.canvas = canvas;
    this.fillStyle = '#000';
    this.clips = [];
    this.pending = null;
    this.globalCompositeOperation = 'source-over';
  }

  get clip_() {
    return this.clips.at(-1) ?? null;
  }

  save() {
    this.clips.push(this.clip_);
  }

  restore() {
    this.clips.pop();
  }

  beginPath() {
    this.pending = null;
  }

  rect(x, y, w, h) {
    this.pending ??= { x, y, w, h };
  }

  clip() {
    const r = this.pending;
    const was = this.clip_;
    const x0 = Math.max(r.x, was?.x ?? -Infinity);
    const y0 = Math.max(r.y, was?.y ?? -Infinity);
    const x1 = Math.min(r.x + r.w, was ? was.x + was.w : Infinity);
    const y1 = Math.min(r.y + r.h, was ? was.y + was.h : Infinity);
    this.clips[this.clips.length - 1] = { x: x0, y: y0, w: Math.max(0, x1 - x0), h: Math.max(0, y1 - y0) };
  }

  each(x, y, w, h, paint) {
    const b = bufferOf(this.canvas);
    const c = this.clip_;
    const x0 = Math.max(0, Math.round(x), c ? c.x : 0);
    const y0 = Math.max(0, Math.round(y), c ? c.y : 0);
    const x1 = Math.min(b.width, Math.round(x + w), c ? c.x + c.w : Infinity);
    const y1 = Math.min(b.height, Math.round(y + h), c ? c.y + c.h : Infinity);
    for (let py = y0; py < y1; py++) for (let px = x0; px < x1; px++) paint(b.data, (py * b.width + px) * 4, px, py);
  }

  fillRect(x, y, w, h) {
    const [r, g, bl, a] = parseColour(this.fillStyle);
    this.each(x, y, w, h, (d, i) => {
      d[i] = d[i] * (1 - a) + r * a;
      d[i + 1] = d[i + 1] * (1 - a) + g * a;
      d[i + 2] = d[i + 2] * (1 - a) + bl * a;
      d[i + 3] = 255;
    });
  }

  createImageData(w, h) {
    return { width: w, height: h, data: new Uint8ClampedArray(w * h * 4) };
  }

  putImageData(image, dx, dy, sx = 0, sy = 0, sw = image.width, sh = image.height) {
    const b = bufferOf(this.canvas);
    for (let y = sy; y < sy + sh; y++)
      for (let x = sx; x < sx + sw; x++) {
        const from = (y * image.width + x) * 4;
        const to = ((y + dy) * b.width + x + dx) * 4;
        for (let k = 0; k < 4; k++) b.data[to + k] = image.data[from + k];
      }
  }

  drawImage(source, sx, sy, sw, sh, dx, dy, dw, dh) {
    if (dw === undefined) [dx, dy, dw, dh, sx, sy, sw, sh] = [sx, sy, source.width, source.height, 0, 0, source.width, source.height];
    const from = bufferOf(source);
    this.each(dx, dy, dw, dh, (d, i, px, py) => {
      const x = Math.floor(sx + ((px - dx + 0.5) * sw) / dw);
      const y = Math.floor(sy + ((py - dy + 0.5) * sh) / dh);
      const j = (y * from.width + x) * 4;
      for (let k = 0; k < 4; k++) d[i + k] = from.data[j + k];
    });
  }

  // Accepted, not painted.
  arc() {}
  fill() {}
  fillText() {}
  strokeRect() {}
  setTransform() {}
}

export function installFakeCanvas() {
  const contexts = new WeakMap();
  HTMLCanvasElement.prototype.getContext = function getContext(kind) {
    if (kind !== '2d') return null;
    if (!contexts.has(this)) contexts.set(this, new FakeContext(this));
    return contexts.get(this);
  };
}

export function pixelAt(canvas, x, y) {
  const b = bufferOf(canvas);
  const i = (y * b.width + x) * 4;
  return `#${[0, 1, 2].map((k) => Math.round(b.data[i + k]).toString(16).padStart(2, '0')).join('')}`;
}
