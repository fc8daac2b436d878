// How many stitches of a chart use each colour, keyed by lower-case hex text. The page works
// this out itself from the chart's squares, so every listed thread can show its share.
export function countStitches(pixels) {
  const counts = new Map();
  for (const row of pixels)
    for (const hex of row) {
      const key = hex.toLowerCase();
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
  return counts;
}

export const countOf = (counts, hex) => counts.get(hex.toLowerCase()) ?? 0;
