import { useCallback, useEffect, useState } from 'react';

// Keeps the keyboard where the stitcher left it. A flow (a dialog, a save, a notice) remembers
// the control that started it; when the flow ends, `returnFocus(origin)` puts the focus back on
// that control (or on `fallback()` when it is gone, disabled or inert), once the screen has been
// drawn with the flow's end (a save button is enabled again first). Focus the stitcher has
// moved elsewhere meanwhile stays where she put it: only a lost focus is given back.
export function useFocusReturn(fallback) {
  const [request, setRequest] = useState(null);

  useEffect(() => {
    if (!request) return;
    const active = document.activeElement;
    const lost = !active || active === document.body || !active.isConnected;
    if (!lost) return;
    const target = [request.origin, fallback()].find(focusable);
    target?.focus();
  }, [request, fallback]);

  return useCallback((origin) => setRequest({ origin }), []);
}

function focusable(el) {
  return Boolean(el && el.isConnected && !el.disabled && !el.closest('[inert]') && typeof el.focus === 'function');
}
