import React, { useId } from 'react';

// One labelled slider column. The slider's accessible name is its label text alone; its value
// is read as the slider's value, with the unit the label shows ("10px"). Every step reports a
// whole number. `children` (a button that sets the value) sit beside the slider.
// `disabled` greys it out; `describedBy` names the element that says why. `text` is the value
// as shown and read when it is not the slider's own (a zoom below the slider's smallest).
export default function SliderControl({ label, value, text, suffix = '', min, max, disabled, describedBy, onChange, children }) {
  const labelId = useId();
  const shown = `${text ?? value}${suffix}`;
  const slider = (
    <input
      type="range"
      min={min}
      max={max}
      step={1}
      value={value}
      disabled={disabled}
      aria-describedby={describedBy}
      aria-labelledby={labelId}
      aria-valuenow={value}
      aria-valuetext={shown}
      onChange={(e) => onChange(Math.round(Number(e.target.value)))}
    />
  );
  return (
    <div className="control-item">
      <label className="control-label">
        <span id={labelId}>{label}</span>
        <output className="value" aria-live="off">{shown}</output>
      </label>
      {children ? (
        <div className="slider-row">
          {slider}
          {children}
        </div>
      ) : (
        slider
      )}
    </div>
  );
}
