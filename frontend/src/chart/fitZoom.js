// The zoom at which a whole chart's width fits its box. A chart grid is `columns` squares of
// `zoom` pixels with 1-pixel gaps, inside 8 pixels of padding and a 1-pixel border each side.
export const ZOOM_MIN = 4;
export const ZOOM_MAX = 30;
const FRAME = 2 * (8 + 1);

export const gridSide = (squares, zoom) => squares * (zoom + 1) - 1 + FRAME;

// The largest zoom within ZOOM_MIN..ZOOM_MAX whose grid fits the `roomFor(zoom)` pixels of the box; ZOOM_MIN
// when even that is wider. The room may depend on the zoom (a box that would
// then scroll down gives the width of its scroll bar).
export function fitZoom(columns, roomFor) {
  for (let zoom = ZOOM_MAX; zoom > ZOOM_MIN; zoom--) if (gridSide(columns, zoom) <= roomFor(zoom)) return zoom;
  return ZOOM_MIN;
}
