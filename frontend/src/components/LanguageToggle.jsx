import React from 'react';

// Shows the language in use (not the one it switches to); a press switches to the other.
export default function LanguageToggle({ language, onToggle }) {
  return (
    <button type="button" className="language-toggle" title="Trocar Idioma / Change Language" onClick={onToggle}>
      {language === 'pt' ? '🇧🇷 PT' : '🇺🇸 EN'}
    </button>
  );
}
