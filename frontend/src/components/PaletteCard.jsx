import React, { memo, useMemo } from 'react';
import { countOf, countStitches } from '../chart/stitchCounts.js';
import { inKeyOrder } from '../chart/threadOrder.js';
import { formatCount, stitchWord } from '../texts/texts.js';

// The thread colours of the chart on screen, each with the number of stitches worked in it: in
// the order the chart lists them, or with `keyOrder` (a chart of the faithful options) in the
// order of the PDF pattern's key. For a screen reader the chips are a list, each read as its
// code, name and "N stitches".
function PaletteCard({ chart, keyOrder, t, language, inert }) {
  const counts = useMemo(() => countStitches(chart.pixels), [chart]);
  const dmcList = useMemo(() => (keyOrder ? inKeyOrder(chart.dmcList) : chart.dmcList), [chart, keyOrder]);
  return (
    <div className="glass-card palette-card" inert={inert ? '' : undefined}>
      <h3 className="palette-heading">{`${t.paletteUsed} (${dmcList.length} ${t.colors})`}</h3>
      <div role="list" className="chip-list">
        {dmcList.map((thread) => {
          const count = countOf(counts, thread.Hex);
          return (
            <div key={thread.ID} role="listitem" className="chip">
              <div className="chip-swatch" style={{ '--swatch': thread.Hex }} />
              <span className="chip-code">{thread.ID}</span>
              <span className="chip-name">{thread.Name}</span>
              <span className="chip-count" data-testid="chip-count">
                {formatCount(language, count)}
                <span className="visually-hidden">{` ${stitchWord(language, count)}`}</span>
              </span>
            </div>
          );
        })}
      </div>
    </div>
  );
}

export default memo(PaletteCard);
