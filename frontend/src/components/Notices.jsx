import React from 'react';
import { noticeWords } from '../texts/noticeText.js';
import { visibleText } from '../texts/visibleText.js';

// The notices, between the header's controls, in the page's flow: they push the page down
// rather than lie over a control, each by one line of words and one of the engine's, whatever
// they say (the whole in the notice's tooltip). Both live regions are always in the document so that a screen
// reader hears what is added to them, and only that, once: failures as alerts, a finished save
// as a polite status. In each notice the × comes first, so Tab reaches it before the words.
// Names and the engine's texts are shown with their control characters written out and their
// direction isolated; the engine's text is a line of its own, smaller, to be selected and copied.
// With `pinSaved` (the header has scrolled away) a finished save shows near the foot of the
// window, in sight whatever the scroll.
export default function Notices({ notices, t, language, onDismiss, inert, pinSaved }) {
  const of = (kind) =>
    notices
      .filter((n) => n.kind === kind)
      .map((n) => {
        const words = noticeWords(t, language, n);
        return (
          <div key={n.id} className={`notice notice-${kind}`}>
            <button
              type="button"
              className="notice-dismiss"
              aria-label={t.noticeDismiss}
              onClick={() => onDismiss(n)}
            >
              ×
            </button>
            <div
              className="notice-body"
              data-tip={[words.text, words.name === undefined ? '' : visibleText(words.name), words.detail ? `— ${visibleText(words.detail)}` : '']
                .filter(Boolean)
                .join(' ')}
            >
              <p className="notice-text">
                {words.text}
                {words.name !== undefined && (
                  <>
                    {' '}
                    <bdi className="notice-name">{visibleText(words.name)}</bdi>
                  </>
                )}
              </p>
              {words.detail && (
                <p className="notice-detail">
                  <bdi>{visibleText(words.detail)}</bdi>
                </p>
              )}
            </div>
          </div>
        );
      });
  const live = { 'aria-atomic': 'false', 'aria-relevant': 'additions' };
  return (
    <div className="notices" inert={inert ? '' : undefined}>
      <div role="alert" {...live} className="notice-list" data-testid="notices-failed">
        {of('error')}
      </div>
      <div role="status" {...live} className={pinSaved ? 'notice-list notice-list-pinned' : 'notice-list'} data-testid="notices-done">
        {of('saved')}
      </div>
    </div>
  );
}
