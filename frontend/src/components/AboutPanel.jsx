import React from 'react';
import logoUrl from '../assets/donate-logo.png';
import { openURL } from '../bridge/bridge.js';
import { DONATE_URL, PRIVACY_URL, PROJECT_URL } from '../bridge/links.js';
import OverPanel from './OverPanel.jsx';

const STEPS = [1, 2, 3, 4, 5, 6];

// How to use the program, with links out. It closes through "×" or the Escape key; a press on
// the dark layer leaves it open, and so do the link buttons. While it is open the keyboard
// starts inside it, on "×".
export default function AboutPanel({ t, onClose }) {
  return (
    <OverPanel t={t} title={t.aboutTitle} titleId="about-title" testId="about-layer" onClose={onClose}>
      <p className="about-subtitle">{t.aboutSubtitle}</p>
      <ol className="about-steps">
        {STEPS.map((n) => (
          <li key={n}>
            <strong>{t[`instr${n}Title`]}</strong> {t[`instr${n}Desc`]}
          </li>
        ))}
      </ol>
      <div className="about-links">
        <div className="about-link-row">
          <button type="button" className="about-link" onClick={() => openURL(PROJECT_URL)}>
            {t.github}
          </button>
          <button type="button" className="about-link" onClick={() => openURL(PRIVACY_URL)}>
            {t.privacy}
          </button>
        </div>
        <button type="button" className="btn-donate" onClick={() => openURL(DONATE_URL)}>
          <img src={logoUrl} alt="PayPal" className="btn-donate-logo" />
          {t.donate}
        </button>
      </div>
      <div className="about-credit">
        <span className="about-credit-name">{t.creditName}</span>
        <br />
        {t.creditLine}
      </div>
    </OverPanel>
  );
}
