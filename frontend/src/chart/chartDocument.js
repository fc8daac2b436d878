import { compareCodes } from './threadOrder.js';

// The chart document as the page holds it: the document's own fields, each under its name in
// the page's lower camel case (Width as width, Palette as palette, Parts as parts, ...), so the
// page's form is the engine's (export/document_json) field for field:
//   width, height   stitches
//   palette         the document's entries ({ ID, Name, Hex, R, G, B, Brand }), in its order; a
//                   blend's entry is its first thread's, with the second thread in Blend (the same
//                   form) and the colour the two strands show together in MixHex
//                   (an entry's Strands, LineStrands and Keep travel with it unread)
//   cells           Int32Array of width × height palette indices, row by row, NO_STITCH for bare fabric
//   title, designer, copyright, origin (null for a chart not made from a photo), kept
//   fabric          the document's Fabric ({ Hex, Name, Kind, Count, Keep }), or null
//   parts, lines, points  the other kinds of stitch, as the document writes them (stitchKinds.js)
// and sends it back whole to save, so that every save writes the chart on screen. What a chart
// may hold is the native side's to say (chartLimit.js).

export const NO_STITCH = -1;

// The page's name of a document's field.
const pageName = (field) => field[0].toLowerCase() + field.slice(1);

// The document's fields in the order it writes them, each with the page's form of its value
// (what the page holds when the document has none) and back. The last four a document has only
// when it holds them: a chart without them sends the document it sent before they were drawn.
// Lists are the document's own, not copies: the document is the chart's from here on (edits
// change an element's entry in place, never its trailing opaque object).
const same = (value) => value;
const FIELDS = [
  ['Width', same, same],
  ['Height', same, same],
  ['Title', (value) => value ?? '', same],
  ['Designer', (value) => value ?? '', same],
  ['Copyright', (value) => value ?? '', same],
  ['Origin', (value) => value ?? null, same],
  ['Palette', (value) => value.map(entryOf), (value) => value.map(entryBack)],
  ['Cells', (value) => Int32Array.from(value), (value) => Array.from(value)],
  ['Kept', (value) => value ?? [], same],
  ['Fabric', (value) => value ?? null, same, 'whenHeld'],
  ['Parts', (value) => value ?? [], same, 'whenHeld'],
  ['Lines', (value) => value ?? [], same, 'whenHeld'],
  ['Points', (value) => value ?? [], same, 'whenHeld'],
];
const held = (value) => (Array.isArray(value) ? value.length > 0 : Boolean(value));

// The chart of a document from the native side. The native side checks what it sends; a
// document that is not one is a fault of the page's caller, told as a thrown error.
export function chartOf(document) {
  const { Width: width, Height: height, Palette: palette, Cells: cells } = document ?? {};
  if (!Number.isInteger(width) || !Number.isInteger(height) || !Array.isArray(palette) || !Array.isArray(cells))
    throw new Error('chart: not a chart document');
  if (cells.length !== width * height)
    throw new Error(`chart: ${cells.length} cells for a chart of ${width} × ${height}`);
  const chart = {};
  for (const [field, toPage] of FIELDS) chart[pageName(field)] = toPage(document[field]);
  return chart;
}

// The document of a chart, as the native side takes it back.
export function documentOf(chart) {
  const document = {};
  for (const [field, , toDocument, whenHeld] of FIELDS) {
    const value = chart[pageName(field)];
    if (!whenHeld || held(value)) document[field] = toDocument(value);
  }
  return document;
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

// A chart opened from a file is listed as its key: its file's order is nobody's.
export const keyOrdered = (chart) => Boolean(chart.fromFile) || !chart.origin || chart.origin.Options?.threads === 'full';

// The kept elements (drawn by other programs, kept by this one) as [{ section, count }].
export const keptSections = (chart) =>
  chart.kept.filter((k) => k.Count > 0).map((k) => ({ section: k.Section, count: k.Count }));
