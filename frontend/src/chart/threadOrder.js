// The order of the PDF pattern's thread key: BLANC, ECRU, the numbered threads by their number,
// then any other code (B5200, ...) by its text. The page lists a faithful chart's threads in this
// order too, so the list on screen and the printed key agree.
function codeGroup(code) {
  if (code === 'BLANC') return 0;
  if (code === 'ECRU') return 1;
  return /^[0-9]+$/.test(code) ? 2 : 3;
}

const before = (a, b) => (a < b ? -1 : a > b ? 1 : 0);

export function compareCodes(a, b) {
  const ga = codeGroup(a);
  const gb = codeGroup(b);
  if (ga !== gb) return ga - gb;
  if (ga === 2) {
    // By number without parsing: leading zeros dropped, a shorter number is smaller.
    const na = a.replace(/^0+/, '');
    const nb = b.replace(/^0+/, '');
    if (na.length !== nb.length) return na.length - nb.length;
    if (na !== nb) return before(na, nb);
  }
  return before(a, b);
}

// The chart's threads in key order; the list itself is left as it is.
export const inKeyOrder = (dmcList) => [...dmcList].sort((x, y) => compareCodes(String(x.ID), String(y.ID)));
