import React, { memo, useMemo } from 'react';
import { countOf, countStitches } from '../stitchCounts.js';
import { formatCount, stitchWord } from '../texts.js';

// The thread colours of the chart on screen, in the order the chart lists them, each with the
// number of stitches worked in it. For a screen reader the chips are a list, each read as its
// code, name and "N stitches".
function PaletteCard({ chart, t, language, inert }) {
  const counts = useMemo(() => countStitches(chart.pixels), [chart]);
  const { dmcList } = chart;
  return (
    <div className="glass-card" style={{ marginTop: '1rem' }} inert={inert ? '' : undefined}>
      <h3 style={{ margin: '0 0 1rem 0' }}>
        {`${t.paletteUsed} (${dmcList.length} ${t.colors})`}
      </h3>
      <div role="list" style={{ display: 'flex', flexWrap: 'wrap', gap: '8px' }}>
        {dmcList.map((thread) => {
          const count = countOf(counts, thread.Hex);
          return (
            <div key={thread.ID} role="listitem" style={chipStyle}>
              <div style={{ ...swatchStyle, backgroundColor: thread.Hex }} />
              <span style={{ fontSize: '12px', fontWeight: 600 }}>{thread.ID}</span>
              <span style={{ fontSize: '10px', color: 'var(--text-secondary)' }}>{thread.Name}</span>
              <span style={countStyle} data-testid="chip-count">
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

const chipStyle = {
  display: 'flex',
  alignItems: 'center',
  gap: '8px',
  background: 'rgba(255,255,255,0.05)',
  padding: '4px 8px',
  borderRadius: '8px',
};

const swatchStyle = { width: '16px', height: '16px', borderRadius: '4px' };

// The count reads as a quiet tag at the end of the chip, digits of equal width.
const countStyle = {
  fontSize: '10px',
  fontWeight: 700,
  color: 'var(--text-primary)',
  background: 'rgba(255,255,255,0.08)',
  padding: '1px 6px',
  borderRadius: '6px',
  fontVariantNumeric: 'tabular-nums',
};

export default memo(PaletteCard);
