import React, { useEffect, useRef } from 'react';
import logoUrl from '../assets/donate-logo.png';
import { DONATE_URL, PRIVACY_URL, PROJECT_URL } from '../links.js';
import { openURL } from '../bridge.js';

const STEPS = [1, 2, 3, 4, 5, 6];

// How to use the program, with links out. It closes through "×" or the Escape key; a press on
// the dark layer leaves it open, and so do the link buttons. While it is open the keyboard
// starts inside it, on "×".
export default function AboutPanel({ t, onClose }) {
  const close = useRef(null);
  const closing = useRef(onClose);
  closing.current = onClose;

  useEffect(() => {
    close.current?.focus();
    const onKey = (e) => {
      if (e.key === 'Escape') closing.current();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, []);

  return (
    <div style={layerStyle} data-testid="about-layer">
      <div style={panelStyle} role="dialog" aria-modal="true" aria-labelledby="about-title">
        <button type="button" ref={close} style={closeStyle} onClick={onClose}>
          ×
        </button>
        <h2 id="about-title" style={{ margin: '0 0 0.5rem', color: 'var(--accent-color)' }}>
          {t.aboutTitle}
        </h2>
        <p style={{ color: 'var(--text-secondary)', marginTop: 0, fontSize: '13px' }}>
          {t.aboutSubtitle}
        </p>
        <ol style={listStyle}>
          {STEPS.map((n) => (
            <li key={n}>
              <strong>{t[`instr${n}Title`]}</strong> {t[`instr${n}Desc`]}
            </li>
          ))}
        </ol>
        <div style={buttonAreaStyle}>
          <div style={{ display: 'flex', gap: '10px' }}>
            <button type="button" style={linkButtonStyle} onClick={() => openURL(PROJECT_URL)}>
              {t.github}
            </button>
            <button type="button" style={linkButtonStyle} onClick={() => openURL(PRIVACY_URL)}>
              {t.privacy}
            </button>
          </div>
          <button type="button" className="btn-donate" onClick={() => openURL(DONATE_URL)}>
            <img src={logoUrl} alt="PayPal" style={{ height: '20px', marginRight: '8px' }} />
            {t.donate}
          </button>
        </div>
        <div style={creditStyle}>
          <span style={{ fontWeight: 'bold', color: 'var(--accent-color)', fontSize: '13px' }}>
            Equipe Tramelia
          </span>
          <br />
          Feito com carinho para quem borda
        </div>
      </div>
    </div>
  );
}

const layerStyle = {
  position: 'fixed',
  inset: 0,
  background: 'rgba(0,0,0,0.75)',
  zIndex: 100,
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
};

const panelStyle = {
  background: '#1e293b',
  border: '1px solid rgba(255,255,255,0.1)',
  borderRadius: '20px',
  padding: '2rem 2.5rem',
  maxWidth: '560px',
  width: '90%',
  position: 'relative',
};

const closeStyle = {
  position: 'absolute',
  top: '12px',
  right: '16px',
  background: 'none',
  border: 'none',
  color: '#fff',
  fontSize: '22px',
  cursor: 'pointer',
  lineHeight: 1,
};

const listStyle = {
  color: 'var(--text-primary)',
  lineHeight: 2,
  paddingLeft: '1.2rem',
  fontSize: '14px',
};

const buttonAreaStyle = {
  marginTop: '1.5rem',
  display: 'flex',
  flexDirection: 'column',
  gap: '10px',
  alignItems: 'center',
};

const linkButtonStyle = {
  background: '#ffffff',
  color: '#0f172a',
  padding: '8px 16px',
  borderRadius: '8px',
  border: 'none',
  cursor: 'pointer',
  fontWeight: 600,
  fontSize: '13px',
};

const creditStyle = {
  borderTop: '1px solid rgba(255,255,255,0.07)',
  marginTop: '1.2rem',
  paddingTop: '0.8rem',
  fontSize: '12px',
  color: 'var(--text-secondary)',
  textAlign: 'right',
};
