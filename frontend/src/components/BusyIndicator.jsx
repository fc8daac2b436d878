import React from 'react';

// A small mark over the chart while the native side works on it (a conversion or a save).
// The live region stays in the document, empty while nothing runs, so that a screen reader
// hears the text when it arrives; `text` says what is running, or is empty. On screen the
// mark fades in after a short delay, so a conversion that answers at once does not blink it.
export default function BusyIndicator({ text }) {
  return (
    <div className={text ? 'busy-indicator is-busy' : 'busy-indicator'} role="status" data-testid="busy">
      {text && (
        <>
          <span className="busy-spinner" aria-hidden="true" />
          <p className="busy-text">{text}</p>
        </>
      )}
    </div>
  );
}
