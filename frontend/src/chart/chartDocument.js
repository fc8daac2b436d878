import { compareCodes } from './threadOrder.js';

// The chart document as the page holds it. The native side sends a document ({ Width, Height,
// Title, Designer, Copyright, Origin, Palette, Cells, Kept, and Fabric, Parts, Lines, Points
// when it has them }); the page keeps it as a chart:
//   width, height   stitches
//   palette         the document's entries ({ ID, Name, Hex, R, G, B, Brand }), in its order; a
//                   blend's entry is its first thread's, with the second thread in Blend (the same
//                   form) and the colour the two strands show together in MixHex
//                   (an entry's Strands, LineStrands and Keep travel with it unread)
//   cells           Int32Array of width × height palette indices, row by row, NO_STITCH for bare fabric
//   parts, lines, points  the other kinds of stitch, as the document writes them (stitchKinds.js)
//   fabric          the document's Fabric ({ Hex, Name, Kind, Count, Keep }), or null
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
    palette: palette.map(entryOf),
    cells: Int32Array.from(cells),
    title: document.Title ?? '',
    designer: document.Designer ?? '',
    copyright: document.Copyright ?? '',
    origin: document.Origin ?? null,
    kept: document.Kept ?? [],
    fabric: document.Fabric ?? null,
    // The document's own lists, not copies: the document is the chart's from here on (edits
    // change an element's entry in place, never its trailing opaque object).
    parts: document.Parts ?? [],
    lines: document.Lines ?? [],
    points: document.Points ?? [],
  };
}

// A palette entry as the native side takes it back: what the page knows of it, and what it
// keeps unread.
function entryBack({ ID, Name, Hex, R, G, B, Brand, Blend, MixHex, Strands, LineStrands, Keep }) {
  const out = Blend ? { ID, Name, Hex, R, G, B, Brand, Blend, MixHex } : { ID, Name, Hex, R, G, B, Brand };
  if (Strands !== undefined) out.Strands = Strands;
  if (LineStrands !== undefined) out.LineStrands = LineStrands;
  if (Keep !== undefined) out.Keep = Keep;
  return out;
}

// The document of a chart, as the native side takes it back.
export function documentOf(chart) {
  const document = {
    Width: chart.width,
    Height: chart.height,
    Title: chart.title,
    Designer: chart.designer,
    Copyright: chart.copyright,
    Origin: chart.origin,
    Palette: chart.palette.map(entryBack),
    Cells: Array.from(chart.cells),
    Kept: chart.kept,
  };
  // A chart with none of the other kinds sends the document it sent before they were drawn.
  if (chart.fabric) document.Fabric = chart.fabric;
  if (chart.parts?.length) document.Parts = chart.parts;
  if (chart.lines?.length) document.Lines = chart.lines;
  if (chart.points?.length) document.Points = chart.points;
  return document;
}

const lower = (hex) => String(hex).toLowerCase();
const threadOf = (thread) => ({ ...thread, Hex: lower(thread.Hex) });
function entryOf(entry) {
  const out = threadOf(entry);
  if (entry.Blend) out.Blend = threadOf(entry.Blend);
  if (entry.MixHex) out.MixHex = lower(entry.MixHex);
  return out;
}

// One thread's code: DMC codes alone ("310"), other makers' with their name ("Anchor 403").
const singleCode = (thread) => (!thread.Brand || thread.Brand === 'DMC' ? String(thread.ID) : `${thread.Brand} ${thread.ID}`);

// An entry's code as the stitcher reads it: a thread's ("310"), or a blend's two ("310 + 413").
export const threadCode = (entry) => (entry.Blend ? `${singleCode(entry)} + ${singleCode(entry.Blend)}` : singleCode(entry));

// An entry's name: a thread's, or a blend's two ("Black + Dark Gray").
export const threadName = (entry) => (entry.Blend ? `${entry.Name} + ${entry.Blend.Name}` : entry.Name);

// The colour a square of the entry shows: a blend's mix of its two strands.
export const entryColor = (entry) => entry.MixHex ?? entry.Hex;

// Whether two entries are the same thread (or the same blend, strand for strand).
export function sameThread(a, b) {
  const same = (x, y) => (x.Brand ?? 'DMC') === (y.Brand ?? 'DMC') && String(x.ID) === String(y.ID);
  if (!same(a, b)) return false;
  if (!a.Blend || !b.Blend) return !a.Blend && !b.Blend;
  return same(a.Blend, b.Blend);
}

// How many stitches each palette entry has: counts[i] for entry i.
export function countThreads(cells, entries) {
  const counts = new Int32Array(entries);
  for (let i = 0; i < cells.length; i++) if (cells[i] !== NO_STITCH) counts[cells[i]]++;
  return counts;
}

// The threads the page lists: every entry with at least one stitch of any kind, each { index,
// entry, count, kinds } (`kinds`: StitchKinds' counts of the other kinds, KIND_NOUNS' order, when
// `kinds` (a StitchKinds) is given).
// A chart made with the basic threads lists them in the document's order (the order the engine
// gave); one made with the full range, or opened from a file, in the order of the PDF's key.
// `kept`, a thread the stitcher has just added, is listed with no stitches too: as { index,
// entry, count } when the palette has it, else with index -1 (it joins the palette with its
// first stitch).
export function listedThreads(chart, counts, kept = null, kinds = null) {
  const listed = [];
  chart.palette.forEach((entry, index) => {
    if (counts[index] > 0 || kinds?.uses(index) || (kept && sameThread(kept, entry))) {
      const thread = { index, entry, count: counts[index], ID: threadCode(entry) };
      if (kinds) thread.kinds = kinds.countsOf(index);
      listed.push(thread);
    }
  });
  if (kept && !listed.some((t) => sameThread(t.entry, kept)))
    listed.push({ index: -1, entry: kept, count: 0, ID: threadCode(kept) });
  return keyOrdered(chart) ? inKeyOrder(listed) : listed;
}

// In the order of the PDF's key by the first strand's code; a blend after the thread it starts
// with, blends of one first thread by their second.
function inKeyOrder(listed) {
  const order = (a, b) => {
    const first = compareCodes(singleCode(a.entry), singleCode(b.entry));
    if (first !== 0 || !a.entry.Blend !== !b.entry.Blend) return first || (a.entry.Blend ? 1 : -1);
    return a.entry.Blend ? compareCodes(singleCode(a.entry.Blend), singleCode(b.entry.Blend)) : 0;
  };
  return [...listed].sort(order);
}

export const keyOrdered = (chart) => !chart.origin || chart.origin.Options?.threads === 'full';

// The kept elements (drawn by other programs, kept by this one) as [{ section, count }].
export const keptSections = (chart) =>
  chart.kept.filter((k) => k.Count > 0).map((k) => ({ section: k.Section, count: k.Count }));
