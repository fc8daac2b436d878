import React, { memo } from 'react';
import { formatCount, stitchWord } from '../texts/texts.js';

// The threads of the chart on screen (`threads`: listedThreads' { index, entry, count, ID }),
// each with the number of stitches worked in it. For a screen reader the chips are a list, each
// read as its code, name and "N stitches".
function PaletteCard({ threads, t, language, inert, children }) {
  return (
    <div className="glass-card palette-card" inert={inert ? '' : undefined}>
      <h3 className="palette-heading">{`${t.paletteUsed} (${threads.length} ${t.colors})`}</h3>
      <div role="list" className="chip-list">
        {threads.map(({ index, entry, count, ID }) => (
          <div key={index} role="listitem" className="chip">
            <div className="chip-swatch" style={{ '--swatch': entry.Hex }} />
            <span className="chip-code">{ID}</span>
            <span className="chip-name">{entry.Name}</span>
            <span className="chip-count" data-testid="chip-count">
              {formatCount(language, count)}
              <span className="visually-hidden">{` ${stitchWord(language, count)}`}</span>
            </span>
          </div>
        ))}
      </div>
      {children}
    </div>
  );
}

export default memo(PaletteCard);
