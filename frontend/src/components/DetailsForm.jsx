import React, { useEffect, useId, useRef, useState } from 'react';
import { textTooLong } from '../chart/chartLimit.js';
import { chartTextFault } from '../chart/chartText.js';
import { fillText } from '../texts/texts.js';

// The chart's title, designer and copyright, kept in the chart file and printed on the pattern.
// Done keeps what was typed, Cancel or Escape leaves them as they were. A character a chart file
// cannot keep (a control character pasted in), or a text longer than a chart keeps (`limits`, the
// chart's), is named under its field, and Done waits until it is gone, so the save never fails on
// it.
export default function DetailsForm({ t, details, limits, onDone }) {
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
  const faults = {};
  for (const [name, label] of [
    ['title', t.detailsChartTitle],
    ['designer', t.detailsDesigner],
    ['copyright', t.detailsCopyright],
  ]) {
    const text = shown[name] ?? '';
    const fault = chartTextFault(text);
    const long = textTooLong(text, limits);
    if (fault)
      faults[name] = fillText(fault.kind === 'control' ? t.detailsControl : t.detailsNonCharacter, {
        field: label,
        code: fault.code,
      });
    else if (long) faults[name] = fillText(t.detailsTooLong, { field: label, ...long });
  }
  const blocked = Object.keys(faults).length > 0;
  // The problem sits beside the input, not in its label, so the field's name stays its label.
  const field = (name, label, ref) => (
    <div className="details-field">
      <label htmlFor={`${titleId}-${name}`}>{label}</label>
      <input
        id={`${titleId}-${name}`}
        ref={ref}
        type="text"
        value={shown[name]}
        aria-invalid={faults[name] ? 'true' : undefined}
        aria-describedby={faults[name] ? `${titleId}-${name}-problem` : undefined}
        onChange={(e) => setShown({ ...shown, [name]: e.target.value })}
      />
      {faults[name] && (
        <span id={`${titleId}-${name}-problem`} className="details-problem" role="alert">
          {faults[name]}
        </span>
      )}
    </div>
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
          if (!blocked) onDone(shown);
        }}
      >
        <h2 id={titleId} className="question-title">
          {t.detailsTitle}
        </h2>
        {field('title', t.detailsChartTitle, first)}
        {field('designer', t.detailsDesigner)}
        {field('copyright', t.detailsCopyright)}
        <div className="question-actions">
          <button type="submit" className="btn-primary" disabled={blocked}>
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
