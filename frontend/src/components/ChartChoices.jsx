import React, { useId } from 'react';

// Which threads the chart may use, and whether single stitches are cleaned up. "Full DMC" also
// asks for perceptual matching over each stitch's whole footprint; "Basic 40" is the chart the
// sliders have always made. The choice is two pressed-or-not buttons under one label, so it
// reads as a pair of options and keeps the width of a slider.
export default function ChartChoices({ t, threads, cleanup, onThreads, onCleanup }) {
  const labelId = useId();
  const choice = (value, text) => (
    <button
      type="button"
      className={`choice-button${threads === value ? ' choice-button-on' : ''}`}
      aria-pressed={threads === value}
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
      <div className="choice-pair" role="group" aria-labelledby={labelId}>
        {choice('basic', t.threadsBasic)}
        {choice('full', t.threadsFull)}
      </div>
      <label className="choice-toggle">
        <input type="checkbox" checked={cleanup} onChange={(e) => onCleanup(e.target.checked)} />
        <span>{t.cleanupStitches}</span>
      </label>
    </div>
  );
}

