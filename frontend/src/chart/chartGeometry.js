// Where the chart's squares lie on screen, in CSS pixels of the chart's whole picture (its
// content, as large as the chart at the zoom: the chart's box scrolls over it).
//
// From ZOOM_GAPS up, the chart looks as it always has: squares of `zoom` pixels with 1-pixel
// dark gaps between them, inside 8 pixels of dark padding and a 1-pixel border (FRAME a side).
// Below it, down to a whole chart of any size in its box, squares lie edge to edge at 1.25 ×
// zoom pixels a square (as ZOOM_GAPS's square and gap), and may be smaller than a pixel.
export const ZOOM_MAX = 60;
export const ZOOM_GAPS = 4;
// The slider's smallest zoom; Fit and the zoom keys go below it for a chart that needs it.
export const ZOOM_SLIDER_MIN = 1;
export const FRAME = 8 + 1;

// { pitch, square, gap }: a square and the gap after it, the square itself, the gap.
export function layoutFor(zoom) {
  if (zoom >= ZOOM_GAPS) return { pitch: zoom + 1, square: zoom, gap: 1 };
  const pitch = zoom * 1.25;
  return { pitch, square: pitch, gap: 0 };
}

// The chart's picture's side for `squares` squares at `zoom`.
export function contentSide(squares, zoom) {
  const { pitch, gap } = layoutFor(zoom);
  return squares * pitch - gap + 2 * FRAME;
}

// The square (column, row from 0) at point (x, y) of the content, or null off the squares. A
// gap belongs to the square before it.
export function squareAtPoint(chart, zoom, x, y) {
  const { pitch } = layoutFor(zoom);
  const col = Math.floor((x - FRAME) / pitch);
  const row = Math.floor((y - FRAME) / pitch);
  if (col < 0 || row < 0 || col >= chart.width || row >= chart.height) return null;
  return { col, row };
}

// The point of the content where chart point (x, y) (in stitches from the top-left corner) lies.
export function pointOf(zoom, x, y) {
  const { pitch } = layoutFor(zoom);
  return { x: FRAME + x * pitch, y: FRAME + y * pitch };
}

// The largest zoom at which the whole chart shows in a box of `room` ({ width, height }): a
// whole zoom from ZOOM_GAPS to ZOOM_MAX, or below ZOOM_GAPS the exact one (a hundredth).
export function fitWhole(chart, room) {
  const fits = (z) => contentSide(chart.width, z) <= room.width && contentSide(chart.height, z) <= room.height;
  for (let zoom = ZOOM_MAX; zoom >= ZOOM_GAPS; zoom--) if (fits(zoom)) return zoom;
  const across = (side, squares) => (side - 2 * FRAME) / (1.25 * squares);
  const exact = Math.min(across(room.width, chart.width), across(room.height, chart.height));
  return Math.max(0.01, Math.floor(exact * 100) / 100);
}

// The smallest zoom for a chart in a box of `room`: its whole chart, or the slider's smallest.
export const zoomFloor = (chart, room) => Math.min(ZOOM_SLIDER_MIN, fitWhole(chart, room));

// The next zoom from `zoom` a step in (`dir` 1) or out (-1), as Ctrl+wheel and Ctrl++/Ctrl+−
// go: about a fifth at a time, whole pixels from ZOOM_GAPS up, between `floor` and ZOOM_MAX.
export function zoomStep(zoom, dir, floor) {
  let next;
  if (dir > 0) next = zoom >= ZOOM_GAPS ? Math.max(zoom + 1, Math.round(zoom * 1.25)) : Math.min(ZOOM_GAPS, zoom * 1.25);
  else next = zoom > ZOOM_GAPS ? Math.max(ZOOM_GAPS, Math.min(zoom - 1, Math.round(zoom / 1.25))) : zoom / 1.25;
  next = Math.round(next * 100) / 100;
  return Math.min(ZOOM_MAX, Math.max(Math.min(floor, zoom), next));
}

// A zoom as the slider's value shows it: whole from ZOOM_GAPS up, else to a tenth or hundredth.
export function zoomText(zoom) {
  if (Number.isInteger(zoom)) return String(zoom);
  return String(zoom >= 1 ? Math.round(zoom * 10) / 10 : Math.round(zoom * 100) / 100);
}
