import React from 'react';

// A small mark over the chart while the native side works on it (a conversion or a save).
// It stays in the document and fades in only after a short delay, so a quick conversion
// does not flash it; `text` says what is running, or is empty when nothing is.
export default function BusyIndicator({ text }) {
  return (
    <div className={text ? 'busy-indicator is-busy' : 'busy-indicator'} role="status" data-testid="busy">
      {text && (
        <>
          <span className="busy-spinner" aria-hidden="true" />
          <span>{text}</span>
        </>
      )}
    </div>
  );
}
