// The largest chart the page takes: at most MAX_CHART_SIDE stitches a side, the engine's limit
// for a chart file, so that every chart on screen can be saved as one and read back. The view
// draws only what shows in its box, so a chart of 1000 × 1000 is no heavier on screen than a
// small one; a photo far taller than wide (10 × 1048 pixels is 80 × 8384 stitches at the default
// width) is refused before the engine is asked.
export const MAX_CHART_SIDE = 1000;

// The chart's height for `width` stitches of a picture of `picture` pixels ({ width, height }),
// by the engine's rule: the ratio first, then the product, truncated.
export const chartHeightFor = (width, picture) => Math.trunc(width * (picture.height / picture.width));

// { width, height, limit } when a chart of that size is too large, else null.
export function tooLargeToShow(width, height) {
  return width > MAX_CHART_SIDE || height > MAX_CHART_SIDE ? { width, height, limit: MAX_CHART_SIDE } : null;
}
