import React, { memo } from 'react';
import { formatCount, stitchWord } from '../texts/texts.js';

// The threads of the chart on screen (`threads`: listedThreads' { index, entry, count, ID }),
// each with the number of stitches worked in it. For a screen reader the chips are a list, each
// read as its code, name and "N stitches". With `onChoose`, a click on a chip chooses its thread
// for the editing tools: the chip is then a button, pressed while its thread is `chosen`.
function PaletteCard({ threads, t, language, inert, chosen, onChoose, children }) {
  return (
    <div className="glass-card palette-card" inert={inert ? '' : undefined}>
      <h3 className="palette-heading">{`${t.paletteUsed} (${threads.length} ${t.colors})`}</h3>
      <div role="list" className="chip-list">
        {threads.map(({ index, entry, count, ID }) => {
          const parts = (
            <>
              <div className="chip-swatch" style={{ '--swatch': entry.Hex }} />
              <span className="chip-code">{ID}</span>
              <span className="chip-name">{entry.Name}</span>
              <span className="chip-count" data-testid="chip-count">
                {formatCount(language, count)}
                <span className="visually-hidden">{` ${stitchWord(language, count)}`}</span>
              </span>
            </>
          );
          return (
            <div key={index} role="listitem" className="chip">
              {onChoose ? (
                <button
                  type="button"
                  className="chip-choose"
                  aria-pressed={chosen === index}
                  onClick={() => onChoose(index)}
                >
                  {parts}
                </button>
              ) : (
                parts
              )}
            </div>
          );
        })}
      </div>
      {children}
    </div>
  );
}

export default memo(PaletteCard);
