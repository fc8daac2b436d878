import React, { useEffect, useId, useRef } from 'react';

// Asked before an edited chart is replaced (a new photo, a chart file, a width, colour, thread
// or clean-up change): save it first, let it go, or keep it. Escape keeps it.
export default function ReplaceQuestion({ t, onAnswer }) {
  const titleId = useId();
  const saveButton = useRef(null);
  useEffect(() => {
    saveButton.current?.focus();
    const onKey = (e) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      onAnswer('cancel');
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [onAnswer]);
  return (
    <div className="modal-overlay">
      <div role="alertdialog" aria-modal="true" aria-labelledby={titleId} className="question-card">
        <h2 id={titleId} className="question-title">
          {t.replaceEdited}
        </h2>
        <div className="question-actions">
          <button type="button" ref={saveButton} className="btn-primary" onClick={() => onAnswer('save')}>
            {t.answerSave}
          </button>
          <button type="button" className="btn-secondary" onClick={() => onAnswer('discard')}>
            {t.answerDiscard}
          </button>
          <button type="button" className="btn-secondary" onClick={() => onAnswer('cancel')}>
            {t.answerCancel}
          </button>
        </div>
      </div>
    </div>
  );
}
