import React from 'react';
import { noticeText } from '../texts/noticeText.js';

// The notices, at the top of the window over the page, taking no room from it. Both live
// regions are always in the document so that a screen reader hears what is added to them:
// failures as alerts, a finished save as a polite status.
export default function Notices({ notices, t, onDismiss, inert }) {
  const of = (kind) =>
    notices
      .filter((n) => n.kind === kind)
      .map((n) => (
        <div key={n.id} className={`notice notice-${kind}`}>
          <p className="notice-text">{noticeText(t, n)}</p>
          <button
            type="button"
            className="notice-dismiss"
            aria-label={t.noticeDismiss}
            title={t.noticeDismiss}
            onClick={() => onDismiss(n.id)}
          >
            ×
          </button>
        </div>
      ));
  return (
    <div className="notices" inert={inert ? '' : undefined}>
      <div role="alert" className="notice-list" data-testid="notices-failed">
        {of('error')}
      </div>
      <div role="status" className="notice-list" data-testid="notices-done">
        {of('saved')}
      </div>
    </div>
  );
}
