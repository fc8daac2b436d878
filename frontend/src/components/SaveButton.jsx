import React from 'react';

// One of the save buttons; `onSave(button)` is told which button started the save. While any
// save runs both are disabled, and the one whose save runs says so in its text and as busy.
export default function SaveButton({ kind, saving, text, savingText, onSave }) {
  const mine = saving === kind;
  return (
    <button
      type="button"
      className="btn-primary"
      disabled={saving !== ''}
      aria-busy={mine}
      onClick={(e) => onSave(e.currentTarget)}
    >
      {mine ? savingText : text}
    </button>
  );
}
