import { inKeyOrder } from './threadOrder.js';

// The chart document as the page holds it. The native side sends a document ({ Width, Height,
// Title, Designer, Copyright, Origin, Palette, Cells, Kept }); the page keeps it as a chart:
//   width, height   stitches
//   palette         the document's entries ({ ID, Name, Hex, R, G, B, Brand }), in its order
//   cells           Int32Array of width × height palette indices, row by row, NO_STITCH for bare fabric
//   title, designer, copyright, origin (null for a chart not made from a photo), kept
// and sends it back whole to save, so that every save writes the chart on screen.

export const NO_STITCH = -1;

// The chart of a document from the native side. The native side checks what it sends; a
// document that is not one is a fault of the page's caller, told as a thrown error.
export function chartOf(document) {
  const { Width: width, Height: height, Palette: palette, Cells: cells } = document ?? {};
  if (!Number.isInteger(width) || !Number.isInteger(height) || !Array.isArray(palette) || !Array.isArray(cells))
    throw new Error('chart: not a chart document');
  if (cells.length !== width * height)
    throw new Error(`chart: ${cells.length} cells for a chart of ${width} × ${height}`);
  return {
    width,
    height,
    palette: palette.map((entry) => ({ ...entry, Hex: String(entry.Hex).toLowerCase() })),
    cells: Int32Array.from(cells),
    title: document.Title ?? '',
    designer: document.Designer ?? '',
    copyright: document.Copyright ?? '',
    origin: document.Origin ?? null,
    kept: document.Kept ?? [],
  };
}

// The document of a chart, as the native side takes it back.
export function documentOf(chart) {
  return {
    Width: chart.width,
    Height: chart.height,
    Title: chart.title,
    Designer: chart.designer,
    Copyright: chart.copyright,
    Origin: chart.origin,
    Palette: chart.palette.map(({ ID, Name, Hex, R, G, B, Brand }) => ({ ID, Name, Hex, R, G, B, Brand })),
    Cells: Array.from(chart.cells),
    Kept: chart.kept,
  };
}

// A thread's code as the stitcher reads it: DMC codes alone ("310"), other makers' with their
// name ("Anchor 403").
export const threadCode = (entry) => (!entry.Brand || entry.Brand === 'DMC' ? String(entry.ID) : `${entry.Brand} ${entry.ID}`);

// How many stitches each palette entry has: counts[i] for entry i.
export function countThreads(cells, entries) {
  const counts = new Int32Array(entries);
  for (let i = 0; i < cells.length; i++) if (cells[i] !== NO_STITCH) counts[cells[i]]++;
  return counts;
}

// The threads the page lists: every entry with at least one stitch, each { index, entry, count }.
// A chart made with the basic threads lists them in the document's order (the order the engine
// gave); one made with the full range, or opened from a file, in the order of the PDF's key.
export function listedThreads(chart, counts) {
  const listed = [];
  chart.palette.forEach((entry, index) => {
    if (counts[index] > 0) listed.push({ index, entry, count: counts[index], ID: threadCode(entry) });
  });
  return keyOrdered(chart) ? inKeyOrder(listed) : listed;
}

export const keyOrdered = (chart) => !chart.origin || chart.origin.Options?.threads === 'full';

// The kept elements (drawn by other programs, kept by this one) as [{ section, count }].
export const keptSections = (chart) =>
  chart.kept.filter((k) => k.Count > 0).map((k) => ({ section: k.Section, count: k.Count }));
