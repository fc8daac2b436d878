import React, { useEffect, useId, useRef, useState } from 'react';

// The chart's title, designer and copyright, kept in the chart file and printed on the pattern.
// Done keeps what was typed, Cancel or Escape leaves them as they were.
export default function DetailsForm({ t, details, onDone }) {
  const titleId = useId();
  const [shown, setShown] = useState(details);
  const first = useRef(null);
  useEffect(() => {
    first.current?.focus();
    const onKey = (e) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      onDone(null);
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [onDone]);
  const field = (name, label, ref) => (
    <label className="details-field">
      <span>{label}</span>
      <input
        ref={ref}
        type="text"
        maxLength={1000}
        value={shown[name]}
        onChange={(e) => setShown({ ...shown, [name]: e.target.value })}
      />
    </label>
  );
  return (
    <div className="modal-overlay">
      <form
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="question-card"
        onSubmit={(e) => {
          e.preventDefault();
          onDone(shown);
        }}
      >
        <h2 id={titleId} className="question-title">
          {t.detailsTitle}
        </h2>
        {field('title', t.detailsChartTitle, first)}
        {field('designer', t.detailsDesigner)}
        {field('copyright', t.detailsCopyright)}
        <div className="question-actions">
          <button type="submit" className="btn-primary">
            {t.detailsDone}
          </button>
          <button type="button" className="btn-secondary" onClick={() => onDone(null)}>
            {t.answerCancel}
          </button>
        </div>
      </form>
    </div>
  );
}
