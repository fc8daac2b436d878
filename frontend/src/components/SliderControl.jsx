import React, { useId } from 'react';

// One labelled slider column. The slider's accessible name is its label text alone; the
// value beside it is shown, not read as part of the name. Every step reports a whole number.
export default function SliderControl({ label, value, suffix = '', min, max, onChange }) {
  const labelId = useId();
  return (
    <div className="control-item">
      <label className="control-label">
        <span id={labelId}>{label}</span>
        <span className="value">{`${value}${suffix}`}</span>
      </label>
      <input
        type="range"
        min={min}
        max={max}
        step={1}
        value={value}
        aria-labelledby={labelId}
        onChange={(e) => onChange(Math.round(Number(e.target.value)))}
      />
    </div>
  );
}
