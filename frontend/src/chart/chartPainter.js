import { NO_STITCH, entryColor } from './chartDocument.js';
import { FRAME, ZOOM_GAPS, layoutFor } from './chartGeometry.js';

// The chart drawn on one canvas: only the part of the chart's picture that shows in its box
// (`left`, `top`, `width`, `height` in CSS pixels of the content, chartGeometry.js), at the
// screen's pixel ratio. Nothing is kept per square but the chart's own cells (the typed array the
// editor changes) and one picture of the chart at a pixel a stitch, from which the squares are
// scaled; an edit redraws the squares it changed (`redraw(indices)`), nothing else.
//
// What is drawn, bottom up: the dark frame and gaps, each square in its thread's colour (a
// blend's mix; bare fabric in the chart's fabric's colour, off-white for white or none, with a
// small hole), heavier lines every ten squares counted
// from the chart's top-left corner, the symbols (views 'symbols' and 'symbolsOnly'), the layers
// (`setLayers`), and the keyboard's square. The square under the pointer shows brighter.
//
// Views: 'colours' (the squares' colours), 'symbols' (each square's symbol on its colour, in white
// over dark colours), 'symbolsOnly' (black symbols on white squares). Symbols show from
// SYMBOL_MIN device pixels a square; below that the squares keep their colours
// ('symbolsOnly' too: white squares without symbols would show nothing at that size).
//
// A layer is { draw(ctx, frame) }, drawn above the squares, clipped to the part being redrawn;
// `frame` gives { x(chartX), y(chartY) } (device pixels of a chart point, in stitches from the
// top-left corner; halves and any fraction allowed), `pitch` (device pixels a stitch), `ratio`,
// `cols` and `rows` ([first, end) of the squares being redrawn) and `view`. Layers whose
// elements change call `redrawArea(col0, row0, col1, row1)` for the squares they cover.
export const VIEWS = ['colours', 'symbols', 'symbolsOnly'];
export const SYMBOL_MIN = 7;
const GRID = '#444';
const FABRIC = [0xf6, 0xf3, 0xea];
const HOLE = '#c9c2b2';
const MAJOR = 'rgba(0, 0, 0, 0.7)';
const SYMBOL_FONT = '"DejaVu Sans", "Inter", sans-serif';

const rgbOf = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
const luminance = ([r, g, b]) => {
  const lin = (v) => {
    const c = v / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
};
const css = ([r, g, b]) => `rgb(${r}, ${g}, ${b})`;

export class ChartPainter {
  // `chart`: { width, height, palette, cells }; `symbols(index)` gives palette entry index's symbol.
  constructor(canvas, chart, symbols = () => '') {
    this.canvas = canvas;
    this.ctx = canvas.getContext('2d');
    this.chart = chart;
    this.symbols = symbols;
    this.state = { zoom: 10, left: 0, top: 0, width: 0, height: 0, ratio: 1, view: 'colours' };
    this.cursor = null;
    this.hover = null;
    this.layers = [];
    this.colours = [];
    this.picture = null;
    // A white cloth (and a chart that names none) shows as the off-white bare squares always have.
    const cloth = chart.fabric?.Hex?.toLowerCase();
    this.fabric = cloth && /^#[0-9a-f]{6}$/.test(cloth) && cloth !== '#ffffff' ? rgbOf(cloth) : FABRIC;
  }

  // The chart at a pixel a stitch (a canvas of width × height), built on first use and kept
  // current by every redraw: the squares are scaled from it, and the overview draws it.
  get chartPicture() {
    if (!this.picture) {
      const { width, height } = this.chart;
      const picture = document.createElement('canvas');
      picture.width = width;
      picture.height = height;
      this.picture = picture;
      this.pictureCtx = picture.getContext('2d');
      this.pixels = this.pictureCtx?.createImageData(width, height) ?? null;
      this.words = this.pixels ? new Uint32Array(this.pixels.data.buffer) : null;
      this.paintPixels(null);
    }
    return this.picture;
  }

  // Each palette entry's colour as [r, g, b], its packed pixel and its symbol's colour, learnt
  // again when the palette grows or shrinks (a thread added by an edit, or its step undone).
  entryLook(index) {
    return this.colours[index];
  }

  refreshLooks() {
    const { palette } = this.chart;
    const last = palette[palette.length - 1];
    if (this.colours.length !== palette.length || this.colours.last !== last) {
      this.colours = palette.map((entry, i) => {
        const rgb = rgbOf(entryColor(entry));
        const l = luminance(rgb);
        return {
          rgb,
          fill: css(rgb),
          word: (255 << 24) | (rgb[2] << 16) | (rgb[1] << 8) | rgb[0],
          ink: 1.05 / (l + 0.05) > (l + 0.05) / 0.05 ? '#fff' : '#000',
          symbol: this.symbols(i),
        };
      });
      this.colours.last = last;
    }
  }

  // The symbols of the palette entries changed (learnt from the native side, or given out to a
  // thread an edit added).
  symbolsChanged(symbols) {
    this.symbols = symbols;
    this.colours = [];
    if (this.state.view !== 'colours') this.draw();
  }

  // Writes the chart's pixels for `indices` (all when null), then sends the rows they span.
  paintPixels(indices) {
    this.refreshLooks();
    if (!this.words) return;
    const { width, cells } = this.chart;
    const fabric = (255 << 24) | (this.fabric[2] << 16) | (this.fabric[1] << 8) | this.fabric[0];
    const pixel = (c) => (c === NO_STITCH ? fabric : this.entryLook(c)?.word ?? fabric);
    if (!indices) {
      for (let i = 0; i < cells.length; i++) this.words[i] = pixel(cells[i]);
      this.pictureCtx.putImageData(this.pixels, 0, 0);
      return;
    }
    let [c0, r0, c1, r1] = [Infinity, Infinity, -1, -1];
    for (const at of indices) {
      this.words[at] = pixel(cells[at]);
      const row = Math.floor(at / width);
      const col = at - row * width;
      c0 = Math.min(c0, col);
      c1 = Math.max(c1, col);
      r0 = Math.min(r0, row);
      r1 = Math.max(r1, row);
    }
    if (c1 >= 0) this.pictureCtx.putImageData(this.pixels, 0, 0, c0, r0, c1 - c0 + 1, r1 - r0 + 1);
  }

  // The part of the content shown and how: { zoom, left, top, width, height, ratio, view }.
  // Sizes the canvas (width × height CSS pixels) and draws it all.
  setView(state) {
    this.state = { ...this.state, ...state };
    const { width, height, ratio } = this.state;
    const w = Math.max(0, Math.round(width * ratio));
    const h = Math.max(0, Math.round(height * ratio));
    if (this.canvas.width !== w) this.canvas.width = w;
    if (this.canvas.height !== h) this.canvas.height = h;
    this.draw();
  }

  setLayers(layers) {
    this.layers = layers;
    this.draw();
  }

  // The keyboard's square (a cell index, or null).
  setCursor(index) {
    const was = this.cursor;
    this.cursor = index;
    if (was !== index) {
      this.redrawAround(was);
      this.redrawAround(index);
    }
  }

  // The square under the pointer (a cell index, or null).
  setHover(index) {
    const was = this.hover;
    this.hover = index;
    if (was !== index) {
      this.redrawAround(was, 0);
      this.redrawAround(index, 0);
    }
  }

  // Everything shown.
  draw() {
    if (!this.ctx) return;
    this.refreshLooks();
    void this.chartPicture;
    const range = this.visible();
    this.drawRegion(range.c0, range.r0, range.c1, range.r1);
  }

  // The squares at `indices` changed in the chart's cells: they are drawn again, and only they
  // (with their own lines, and the keyboard's square where it lies over them).
  redraw(indices) {
    if (!this.ctx || indices.length === 0) return;
    void this.chartPicture;
    this.paintPixels(indices);
    const { width } = this.chart;
    const few = indices.length <= 64;
    let [c0, r0, c1, r1] = [Infinity, Infinity, -1, -1];
    for (const at of indices) {
      const row = Math.floor(at / width);
      const col = at - row * width;
      if (few) this.redrawArea(col, row, col + 1, row + 1);
      else {
        c0 = Math.min(c0, col);
        c1 = Math.max(c1, col + 1);
        r0 = Math.min(r0, row);
        r1 = Math.max(r1, row + 1);
      }
    }
    if (!few) this.redrawArea(c0, r0, c1, r1);
  }

  // Draws the squares of columns [c0, c1) and rows [r0, r1) again, where they show.
  redrawArea(c0, r0, c1, r1) {
    if (!this.ctx) return;
    const v = this.visible();
    const a = [Math.max(c0, v.c0), Math.max(r0, v.r0), Math.min(c1, v.c1), Math.min(r1, v.r1)];
    if (a[0] < a[2] && a[1] < a[3]) this.drawRegion(...a);
  }

  // Internals ---------------------------------------------------------------------------------

  redrawAround(index, reach = null) {
    if (index === null || index === undefined) return;
    const { width } = this.chart;
    const col = index % width;
    const row = (index - col) / width;
    // The keyboard's square's outline reaches 3 pixels past its square.
    const more = reach ?? Math.ceil(3 / layoutFor(this.state.zoom).pitch);
    this.redrawArea(col - more, row - more, col + more + 1, row + more + 1);
  }

  // The squares that show: columns [c0, c1), rows [r0, r1).
  visible() {
    const { zoom, left, top, width, height } = this.state;
    const { pitch } = layoutFor(zoom);
    const span = (from, side, count) => [
      Math.max(0, Math.floor((from - FRAME) / pitch)),
      Math.min(count, Math.ceil((from + side - FRAME) / pitch)),
    ];
    const [c0, c1] = span(left, width, this.chart.width);
    const [r0, r1] = span(top, height, this.chart.height);
    return { c0, c1, r0, r1 };
  }

  drawRegion(c0, r0, c1, r1) {
    const { ctx, chart } = this;
    const { zoom, left, top, ratio, view } = this.state;
    const { pitch, square, gap } = layoutFor(zoom);
    const dx = (x) => Math.round((x - left) * ratio);
    const dy = (y) => Math.round((y - top) * ratio);
    const colX = (c) => FRAME + c * pitch;
    const rowY = (r) => FRAME + r * pitch;
    // The region's rectangle, out to the content's edge at the chart's edges.
    const edgeRight = colX(chart.width) - gap + FRAME;
    const edgeBottom = rowY(chart.height) - gap + FRAME;
    const x0 = dx(c0 === 0 ? 0 : colX(c0));
    const x1 = dx(c1 === chart.width ? edgeRight : colX(c1));
    const y0 = dy(r0 === 0 ? 0 : rowY(r0));
    const y1 = dy(r1 === chart.height ? edgeBottom : rowY(r1));
    if (x1 <= x0 || y1 <= y0) return;
    ctx.save();
    ctx.beginPath();
    ctx.rect(x0, y0, x1 - x0, y1 - y0);
    ctx.clip();
    ctx.fillStyle = GRID;
    ctx.fillRect(x0, y0, x1 - x0, y1 - y0);

    // The squares, scaled from the chart's picture: each square covers its square and its gap,
    // and the gaps are drawn over them below.
    const sx0 = dx(colX(c0));
    const sy0 = dy(rowY(r0));
    const sx1 = dx(colX(c1));
    const sy1 = dy(rowY(r1));
    const symbolSize = square * ratio;
    const plain = view === 'symbolsOnly' && symbolSize >= SYMBOL_MIN;
    if (plain) {
      ctx.fillStyle = '#fff';
      ctx.fillRect(sx0, sy0, sx1 - sx0, sy1 - sy0);
    } else {
      ctx.imageSmoothingEnabled = pitch * ratio < 1;
      ctx.drawImage(this.chartPicture, c0, r0, c1 - c0, r1 - r0, sx0, sy0, sx1 - sx0, sy1 - sy0);
    }
    const withGaps = zoom >= ZOOM_GAPS;
    const sq = (c, r) => {
      const x = dx(colX(c));
      const y = dy(rowY(r));
      return [x, y, dx(colX(c) + square) - x, dy(rowY(r) + square) - y];
    };
    if (withGaps) {
      // Heavier lines every ten: the last 2 pixels of every tenth square, across and down;
      // where two meet, the corner is darkened once.
      const major = Math.max(1, Math.round(2 * ratio));
      ctx.fillStyle = MAJOR;
      const firstMajor = (from) => from + ((9 - (from % 10)) % 10);
      for (let c = firstMajor(c0); c < c1; c += 10) {
        const x = dx(colX(c) + square) - major;
        ctx.fillRect(x, sy0, major, sy1 - sy0);
      }
      for (let r = firstMajor(r0); r < r1; r += 10) {
        const y = dy(rowY(r) + square) - major;
        let from = sx0;
        for (let c = firstMajor(c0); c < c1; c += 10) {
          const x = dx(colX(c) + square) - major;
          ctx.fillRect(from, y, x - from, major);
          from = x + major;
        }
        ctx.fillRect(from, y, sx1 - from, major);
      }
      // The gaps, over everything drawn across them.
      ctx.fillStyle = GRID;
      for (let c = c0; c < c1; c++) {
        const x = dx(colX(c) + square);
        ctx.fillRect(x, sy0, Math.max(1, dx(colX(c + 1)) - x), sy1 - sy0);
      }
      for (let r = r0; r < r1; r++) {
        const y = dy(rowY(r) + square);
        ctx.fillRect(sx0, y, sx1 - sx0, Math.max(1, dy(rowY(r + 1)) - y));
      }
    }

    // The square under the pointer, bare fabric's hole, the symbols.
    const { width, cells } = chart;
    const hover = this.hover;
    if (hover !== null && !plain) {
      const c = hover % width;
      const r = (hover - c) / width;
      if (c >= c0 && c < c1 && r >= r0 && r < r1) {
        const cell = cells[hover];
        const rgb = cell === NO_STITCH ? this.fabric : this.entryLook(cell).rgb;
        ctx.fillStyle = css(rgb.map((v) => Math.min(255, Math.round(v * 1.3))));
        ctx.fillRect(...sq(c, r));
      }
    }
    const symbols = view !== 'colours' && symbolSize >= SYMBOL_MIN;
    if (symbols) {
      ctx.font = `${Math.round(symbolSize * 0.72)}px ${SYMBOL_FONT}`;
      ctx.textAlign = 'center';
      ctx.textBaseline = 'middle';
    }
    const holes = withGaps;
    if (holes || symbols)
      for (let r = r0; r < r1; r++)
        for (let c = c0; c < c1; c++) {
          const cell = cells[r * width + c];
          if (cell === NO_STITCH) {
            if (!holes) continue;
            const [x, y, w, h] = sq(c, r);
            ctx.fillStyle = HOLE;
            ctx.beginPath();
            ctx.arc(x + w / 2, y + h / 2, Math.max(0.5, w * 0.127), 0, 2 * Math.PI);
            ctx.fill();
          } else if (symbols) {
            const look = this.entryLook(cell);
            if (!look?.symbol) continue;
            const [x, y, w, h] = sq(c, r);
            ctx.fillStyle = view === 'symbolsOnly' ? '#000' : look.ink;
            ctx.fillText(look.symbol, x + w / 2, y + h / 2 + h * 0.04);
          }
        }
    if (this.layers.length > 0) {
      const frame = {
        x: (cx) => (FRAME + cx * pitch - left) * ratio,
        y: (cy) => (FRAME + cy * pitch - top) * ratio,
        pitch: pitch * ratio,
        ratio,
        cols: [c0, c1],
        rows: [r0, r1],
        view,
      };
      for (const layer of this.layers) layer.draw(ctx, frame);
    }

    if (this.cursor !== null) {
      const c = this.cursor % width;
      const r = (this.cursor - c) / width;
      const [x, y, w, h] = sq(c, r);
      const ring = (out, colour) => {
        const o = Math.round(out * ratio);
        ctx.fillStyle = colour;
        ctx.beginPath();
        ctx.rect(x - o, y - o, w + 2 * o, h + 2 * o);
        ctx.rect(x, y, w, h);
        ctx.fill('evenodd');
      };
      ring(3, '#000');
      ring(2, '#fff');
    }
    ctx.restore();
  }
}
