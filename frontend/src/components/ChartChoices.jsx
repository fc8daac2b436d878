import React, { useId } from 'react';

// Which threads the chart may use, and whether single stitches are cleaned up. "Full DMC" also
// asks for perceptual matching over each stitch's whole footprint; "Basic 40" is the chart the
// sliders have always made. The choice is two pressed-or-not buttons under one label, so it
// reads as a pair of options and keeps the width of a slider.
// "Blends" lets a stitch take two threads in one needle; it needs the full range, and says so
// while "Basic 40" is chosen.
// `disabled` greys them out; `describedBy` names the element that says why.
export default function ChartChoices({ t, threads, cleanup, blends, disabled, describedBy, onThreads, onCleanup, onBlends }) {
  const labelId = useId();
  const blendsWhyId = useId();
  const blendsOff = !disabled && threads !== 'full';
  const choice = (value, text) => (
    <button
      type="button"
      className={`choice-button${threads === value ? ' choice-button-on' : ''}`}
      aria-pressed={threads === value}
      disabled={disabled}
      aria-describedby={describedBy}
      onClick={() => onThreads(value)}
    >
      {text}
    </button>
  );
  return (
    <div className="control-item chart-choices">
      <div className="control-label">
        <span id={labelId}>{t.threadsLabel}</span>
      </div>
      <div className="choice-row">
        <div className="choice-pair" role="group" aria-labelledby={labelId}>
          {choice('basic', t.threadsBasic)}
          {choice('full', t.threadsFull)}
        </div>
        <label className="choice-toggle blends-toggle" data-tip={blendsOff ? t.blendsNeedFull : t.blendsTip} data-tip-place="above">
          <input
            type="checkbox"
            checked={Boolean(blends) && threads === 'full'}
            disabled={disabled || blendsOff}
            aria-describedby={blendsOff ? blendsWhyId : describedBy}
            onChange={(e) => onBlends(e.target.checked)} />
          <span>{t.blends}</span>
        </label>
        {blendsOff && (
          <span id={blendsWhyId} className="visually-hidden">
            {t.blendsNeedFull}
          </span>
        )}
      </div>
      <label className="choice-toggle">
        <input
          type="checkbox"
          checked={cleanup}
          disabled={disabled}
          aria-describedby={describedBy}
          onChange={(e) => onCleanup(e.target.checked)} />
        <span>{t.cleanupStitches}</span>
      </label>
    </div>
  );
}

