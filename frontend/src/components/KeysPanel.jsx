import React, { useEffect, useRef } from 'react';
import { TOOLS } from '../hooks/useChartEdits.js';
import { keyList } from '../texts/keyList.js';

// The list of every key, over the page (F1 or Ctrl+?). It closes through "×" or Escape; the
// keyboard starts on "×" and goes back, when it closes, to where it was before it opened.
export default function KeysPanel({ t, onClose }) {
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
    <div className="about-layer" data-testid="keys-layer">
      <div className="about-panel keys-panel" role="dialog" aria-modal="true" aria-labelledby="keys-title">
        <button type="button" ref={close} className="about-close" aria-label={t.close} onClick={onClose}>
          ×
        </button>
        <h2 id="keys-title" className="about-title">
          {t.keysTitle}
        </h2>
        {keyList(t, TOOLS).map((group) => (
          <section key={group.title} className="keys-group">
            <h3 className="keys-group-title">{group.title}</h3>
            <dl className="keys-list">
              {group.rows.map(([keys, what]) => (
                <div key={`${keys.join()}-${what}`} className="keys-row">
                  <dt>
                    {keys.map((k, i) => (
                      <React.Fragment key={k}>
                        {i > 0 && <span className="keys-or">{keys.length > 2 ? ' ' : ` ${t.keyOr} `}</span>}
                        <kbd>{k}</kbd>
                      </React.Fragment>
                    ))}
                  </dt>
                  <dd>{what}</dd>
                </div>
              ))}
            </dl>
          </section>
        ))}
      </div>
    </div>
  );
}
