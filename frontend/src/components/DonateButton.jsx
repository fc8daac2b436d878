import React from 'react';
import logoUrl from '../assets/donate-logo.png';
import { DONATE_URL } from '../bridge/links.js';
import { openURL } from '../bridge/bridge.js';

// The corner button: only the logo at rest; the first word of the donate text slides out
// under the pointer, the whole text is its tooltip.
export default function DonateButton({ t, inert }) {
  const label = t.donate.split(' ')[0];
  return (
    <button
      type="button"
      className="btn-donate-fixed"
      data-tip={t.donate}
      data-tip-place="left"
      aria-label={t.donate}
      onClick={() => openURL(DONATE_URL)}
      inert={inert ? '' : undefined}
    >
      <img src={logoUrl} alt="Apoiar" />
      <span>{label}</span>
    </button>
  );
}
