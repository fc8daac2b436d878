import React from 'react';

// Shows the language in use (not the one it switches to); a press switches to the other. A
// screen reader hears what a press does ("Switch to Portuguese"), not the flag.
export default function LanguageToggle({ language, label, onToggle }) {
  return (
    <button
      type="button"
      className="language-toggle"
      data-tip="Trocar Idioma / Change Language"
      data-tip-place="end"
      aria-label={label}
      onClick={onToggle}
    >
      {language === 'pt' ? '🇧🇷 PT' : '🇺🇸 EN'}
    </button>
  );
}
