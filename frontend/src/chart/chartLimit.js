// The limits every chart on screen is held to, as the native side tells them (ChartLimits): the
// ones its chart file's reader and writer keep, so that every chart the page shows and edits can
// be saved as one and read back. { Side (stitches a side), Entries (palette entries), Elements
// (part stitches, lines, knots and beads, and kept elements), TextBytes (a title's, a designer's,
// a copyright's bytes in UTF-8), KeptSections, ColorLimit, FileBytes }, named as the engine names
// them. Until they are told (the first moments after start) nothing is refused here: the native
// side refuses what it cannot save in any case.
// The view draws only what shows in its box, so a chart of the largest side is no heavier on
// screen than a small one; a photo far taller than wide (10 × 1048 pixels is 80 × 8384 stitches
// at the default width) is refused before the engine is asked.

// The chart's height for `width` stitches of a picture of `picture` pixels ({ width, height }),
// by the engine's rule: the ratio first, then the product, truncated.
export const chartHeightFor = (width, picture) => Math.trunc(width * (picture.height / picture.width));

// { width, height, limit } when a chart of that size is past `limits`, else null.
export function tooLargeToShow(width, height, limits) {
  const side = limits?.Side;
  if (!Number.isFinite(side)) return null;
  return width > side || height > side ? { width, height, limit: side } : null;
}

// The bytes a text takes in a chart file, where it is written in UTF-8.
export const textBytes = (text) => new TextEncoder().encode(text).length;

// { bytes, limit } when a text is longer than a chart keeps, else null.
export function textTooLong(text, limits) {
  const limit = limits?.TextBytes;
  if (!Number.isFinite(limit) || text.length * 3 <= limit) return null;
  const bytes = textBytes(text);
  return bytes > limit ? { bytes, limit } : null;
}
