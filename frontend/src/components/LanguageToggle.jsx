import React from 'react';

// Shows the language in use (not the one it switches to); a press switches to the other.
export default function LanguageToggle({ language, onToggle }) {
  return (
    <button type="button" style={style} title="Trocar Idioma / Change Language" onClick={onToggle}>
      {language === 'pt' ? '🇧🇷 PT' : '🇺🇸 EN'}
    </button>
  );
}

const style = {
  background: 'rgba(255,255,255,0.1)',
  border: '1px solid rgba(255,255,255,0.15)',
  color: 'white',
  borderRadius: '6px',
  padding: '6px 12px',
  cursor: 'pointer',
  fontWeight: 600,
};
