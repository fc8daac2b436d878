// The most squares the page draws. Every square is an element of the page; a chart of a very
// tall picture (10 x 1048 pixels gives 80 x 8384 stitches at the default width) would take
// gigabytes of the web view's memory and minutes to lay out. The engine's own limit stays for
// the command line and the saves.
export const MAX_SHOWN_STITCHES = 200000;

// The chart's height for `width` stitches of a picture of `picture` pixels ({ width, height }),
// by the engine's rule: the ratio first, then the product, truncated.
export const chartHeightFor = (width, picture) => Math.trunc(width * (picture.height / picture.width));

// { width, height, limit } when a chart of that size is too large to draw, else null.
export function tooLargeToShow(width, height) {
  return width * height > MAX_SHOWN_STITCHES ? { width, height, limit: MAX_SHOWN_STITCHES } : null;
}
