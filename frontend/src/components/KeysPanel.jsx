import React from 'react';
import { TOOLS } from '../hooks/useChartEdits.js';
import { keyList } from '../texts/keyList.js';
import OverPanel from './OverPanel.jsx';

// The list of every key, over the page (F1 or Ctrl+?). It closes through "×" or Escape; the
// keyboard starts on "×" and goes back, when it closes, to where it was before it opened.
export default function KeysPanel({ t, onClose }) {
  return (
    <OverPanel t={t} title={t.keysTitle} titleId="keys-title" testId="keys-layer" className="keys-panel" onClose={onClose}>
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
    </OverPanel>
  );
}
