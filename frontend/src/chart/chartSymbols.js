// The symbol each palette entry shows in the chart's symbol views: the PDF's symbol for it, as
// the native side gives it with the document ("Symbol" of a palette entry), and for an entry
// without one (a thread added by an edit, a document from before symbols were sent) the first
// symbol of SPARE that no other entry shows.
export const SPARE = ['+', '×', '○', '□', '△', '◇', '●', '■', '▲', '◆', '★', '☆', '♥', '♦', '♣', '♠', '#', '%', '&', '@'];

export function symbolsOf(palette) {
  const taken = new Set(palette.map((e) => e.Symbol).filter(Boolean));
  const spare = SPARE.filter((s) => !taken.has(s));
  let next = 0;
  return palette.map((entry) => {
    if (entry.Symbol) return entry.Symbol;
    const symbol = next < spare.length ? spare[next] : String(next - spare.length + 1);
    next += 1;
    return symbol;
  });
}
