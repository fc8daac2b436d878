import React from 'react';

// A drop-down of a few choices, each { value, text }, named by `label`.
export default function ChoiceSelect({ label, value, choices, onChange }) {
  return (
    <select className="btn-primary choice-select" value={value} aria-label={label} onChange={(e) => onChange(e.target.value)}>
      {choices.map((o) => (
        <option key={o.value} value={o.value}>
          {o.text}
        </option>
      ))}
    </select>
  );
}
