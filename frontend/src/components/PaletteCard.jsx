import React, { memo } from 'react';
import { threadName } from '../chart/chartDocument.js';
import { formatCount, kindCountsText, stitchWord } from '../texts/texts.js';

// The threads of the chart on screen (`threads`: listedThreads' { index, entry, count, ID,
// kinds }), each with the number of stitches worked in it ("1,063"), or, for a thread with other
// kinds too, the count of every kind it has in words ("1,063 stitches, 12 backstitches, 3 knots";
// a thread of lines only: "12 backstitches"). For a screen reader the chips are a list, each
// read as its code, name and "N stitches". With `onChoose`, a click on a chip chooses its thread
// for the editing tools: the chip is then a button, pressed while its thread is `chosen`.
// A blend's chip shows both strands' swatches, both codes ("310 + 413") and both names.
// `adder` (Add thread) shows by the heading, and comes after the list for the keyboard and screen
// readers, which read the heading and then its list. With blends the heading also says how many
// threads to buy: every thread with stitches, alone or in blends, counted once.
// The distinct threads the listed entries with stitches use, or null when none is a blend.
function threadsToBuy(threads) {
  if (!threads.some(({ entry }) => entry.Blend)) return null;
  const bought = new Set();
  for (const { entry, count } of threads) {
    if (count === 0) continue;
    for (const thread of entry.Blend ? [entry, entry.Blend] : [entry]) {
      bought.add(`${thread.Brand} ${thread.ID}`);
    }
  }
  return bought.size;
}

function PaletteCard({ threads, t, language, inert, chosen, onChoose, adder, children }) {
  const toBuy = threadsToBuy(threads);
  const heading = toBuy === null
    ? `${t.paletteUsed} (${threads.length} ${t.colors})`
    : `${t.paletteUsed} (${threads.length} ${t.colors}, ${formatCount(language, toBuy)} ${t.threadsToBuy})`;
  return (
    <div className="glass-card palette-card" inert={inert ? '' : undefined}>
      <h3 className="palette-heading">{heading}</h3>
      <div role="list" className="chip-list">
        {threads.map(({ index, entry, count, ID, kinds }) => {
          const others = kindCountsText(language, 0, kinds);
          const parts = (
            <>
              <Swatches entry={entry} />
              <span className="chip-code">{ID}</span>
              <span className="chip-name">{threadName(entry)}</span>
              <span className="chip-count" data-testid="chip-count">
                {others ? (
                  kindCountsText(language, count, kinds)
                ) : (
                  <>
                    {formatCount(language, count)}
                    <span className="visually-hidden">{` ${stitchWord(language, count)}`}</span>
                  </>
                )}
              </span>
            </>
          );
          return (
            <div key={index < 0 ? `added-${ID}` : index} role="listitem" className={entry.Blend ? 'chip chip-blend' : 'chip'}>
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
      {adder}
      {children}
    </div>
  );
}

// A thread's swatch, or a blend's two, side by side.
export function Swatches({ entry }) {
  if (!entry.Blend) return <div className="chip-swatch" style={{ '--swatch': entry.Hex }} />;
  return (
    <div className="chip-swatches">
      <div className="chip-swatch" style={{ '--swatch': entry.Hex }} />
      <div className="chip-swatch" style={{ '--swatch': entry.Blend.Hex }} />
    </div>
  );
}

export default memo(PaletteCard);
