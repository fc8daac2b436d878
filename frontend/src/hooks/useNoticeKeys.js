import { useEffect } from 'react';

// The notices' side of the page: Escape dismisses the newest notice while `enabled` (the About
// panel closed), giving the keyboard back to the control that started its flow; and a page the
// window reloaded at #restarted (its web view had to restart) tells the stitcher once, so that a
// reload of her own does not tell her again.
export function useNoticeKeys(enabled, notices, returnFocus) {
  const { notices: list, dismiss, refuse } = notices;
  useEffect(() => {
    if (!enabled || list.length === 0) return undefined;
    const onKey = (e) => {
      if (e.key !== 'Escape' || e.defaultPrevented) return;
      const newest = list.reduce((a, b) => (b.id > a.id ? b : a));
      dismiss(newest.id);
      returnFocus(newest.origin);
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [enabled, list, dismiss, returnFocus]);

  useEffect(() => {
    if (window.location.hash !== '#restarted') return;
    refuse('view', 'noticeRestarted', null);
    window.history.replaceState(null, '', window.location.pathname + window.location.search);
  }, [refuse]);
}
