import React, { memo } from 'react';

// The thread colours of the chart on screen, in the order the chart lists them.
function PaletteCard({ dmcList, t, inert }) {
  return (
    <div className="glass-card" style={{ marginTop: '1rem' }} inert={inert ? '' : undefined}>
      <h3 style={{ margin: '0 0 1rem 0' }}>
        {`${t.paletteUsed} (${dmcList.length} ${t.colors})`}
      </h3>
      <div style={{ display: 'flex', flexWrap: 'wrap', gap: '8px' }}>
        {dmcList.map((thread) => (
          <div key={thread.ID} style={chipStyle}>
            <div style={{ ...swatchStyle, backgroundColor: thread.Hex }} />
            <span style={{ fontSize: '12px', fontWeight: 600 }}>{thread.ID}</span>
            <span style={{ fontSize: '10px', color: 'var(--text-secondary)' }}>{thread.Name}</span>
          </div>
        ))}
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

export default memo(PaletteCard);
