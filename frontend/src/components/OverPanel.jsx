import React, { useEffect, useRef } from 'react';

// A panel over the page (About, the list of keys): a dark layer, a dialog titled `title`, and its
// "×". It closes through "×" or Escape; a press on the layer leaves it open. The keyboard starts
// on "×" and goes back, when it closes, to where it was before it opened. `testId` names the
// layer for tests, `className` the panel's own look beside the shared one.
export default function OverPanel({ t, title, titleId, testId, className = '', onClose, children }) {
  const close = useRef(null);
  const closing = useRef(onClose);
  closing.current = onClose;

  useEffect(() => {
    const before = document.activeElement;
    close.current?.focus();
    const onKey = (e) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      closing.current();
    };
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('keydown', onKey);
      if (before && before !== document.body && before.isConnected) before.focus?.();
    };
  }, []);

  return (
    <div className="about-layer" data-testid={testId}>
      <div className={`about-panel ${className}`.trim()} role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <button type="button" ref={close} className="about-close" aria-label={t.close} onClick={onClose}>
          ×
        </button>
        <h2 id={titleId} className="about-title">
          {title}
        </h2>
        {children}
      </div>
    </div>
  );
}
