import { compareCodes } from './threadOrder.js';

// Finding a thread of the whole range by what the stitcher types: a code or its start ("31"
// finds 310, 311, 312, ...), or part of a name ("baby blue", "blu"), in either case, with or
// without the maker's name before it ("DMC 310"). Every word typed must match, each as the start
// of the code or as part of the name, so "dark blue" finds "Dark Baby Blue" but not "Blue".
//
// What is found comes in the order a stitcher looks for it: the thread whose code is what she
// typed, then codes that start with it, then the rest; each group in the order of the PDF's key.

const words = (query) =>
  query
    .toLowerCase()
    .split(/\s+/)
    .filter((w) => w && w !== 'dmc');

const matches = (thread, word) => String(thread.ID).toLowerCase().startsWith(word) || thread.Name.toLowerCase().includes(word);

function rank(thread, typed) {
  const code = String(thread.ID).toLowerCase();
  if (typed.length === 1 && code === typed[0]) return 0;
  return code.startsWith(typed[0]) ? 1 : 2;
}

// The threads of `threads` ({ ID, Name, ... }) that `query` finds, in that order; all of them,
// in key order, for a query of no words.
export function searchThreads(threads, query) {
  const typed = words(query);
  const found = threads.filter((thread) => typed.every((word) => matches(thread, word)));
  const byRank = found.map((thread) => ({ thread, rank: typed.length ? rank(thread, typed) : 2 }));
  byRank.sort((a, b) => a.rank - b.rank || compareCodes(String(a.thread.ID), String(b.thread.ID)));
  return byRank.map((x) => x.thread);
}

// The range as a chart knows it: a thread the chart's own palette has (a single DMC thread,
// not a blend) keeps the palette's name and colour, so that a code has one name everywhere in
// the chart (chip, search, key) whichever table its chart was made from.
export function withChartNames(threads, palette) {
  const own = new Map();
  for (const entry of palette ?? []) {
    if (!entry.Blend && (entry.Brand ?? 'DMC') === 'DMC' && !own.has(String(entry.ID))) own.set(String(entry.ID), entry);
  }
  if (own.size === 0) return threads;
  return threads.map((thread) => {
    const entry = own.get(String(thread.ID));
    return entry ? { ...thread, Name: entry.Name, Hex: entry.Hex, R: entry.R, G: entry.G, B: entry.B } : thread;
  });
}
