import { useEffect, useRef } from 'react';
import { TOOLS } from './useChartEdits.js';

// The window's keys, each given the control that has the keyboard (where it goes back after a
// dialog): Ctrl+O opens a photo, Ctrl+Shift+O a chart file, Ctrl+S saves the chart file,
// Ctrl+Shift+S saves it as another, Ctrl+Q closes the window (asking first while edits are
// unsaved), F1 and Ctrl+? show the keys.
export function windowKey(e) {
  const key = e.key.toLowerCase();
  if (e.key === 'F1' && !e.ctrlKey && !e.shiftKey) return 'keys';
  if (!e.ctrlKey) return '';
  if (e.key === '?' || (e.shiftKey && key === '/')) return 'keys';
  if (key === 'o') return e.shiftKey ? 'openChart' : 'openPhoto';
  if (key === 's') return e.shiftKey ? 'saveChartAs' : 'saveChartFile';
  if (key === 'q' && !e.shiftKey) return 'close';
  return '';
}

// The page's keys, from anywhere on the page while `enabled` (not under a panel, a question or
// a form): the window's keys (windowKey: `actions` holds a handler for each); with a chart, each
// tool's key chooses it (P, F, R, E, I, B, H, Q, T, K, O), Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y
// redo, Ctrl++ and Ctrl+− zoom in and out (`zoomBy(1)`, `zoomBy(-1)`), and Escape or Enter ends
// the joined line being drawn.
export function usePageKeys(enabled, { actions, edits, chart, zoomBy }) {
  const keys = useRef(null);
  keys.current = { actions, edits, chart, zoomBy };
  useEffect(() => {
    if (!enabled) return undefined;
    const onKey = (e) => {
      if (e.altKey || e.metaKey || e.defaultPrevented) return;
      const { actions: act, edits: now, chart: shown } = keys.current;
      const key = e.key.toLowerCase();
      const action = windowKey(e);
      if (action) {
        e.preventDefault();
        const active = document.activeElement;
        act[action](active && active !== document.body ? active : null);
        return;
      }
      if (!shown) return;
      if ((e.key === 'Escape' || e.key === 'Enter') && !e.ctrlKey && !e.shiftKey && now.endLine()) {
        e.preventDefault();
        return;
      }
      const zoom = e.ctrlKey && { '+': 1, '=': 1, '-': -1, _: -1, '−': -1 }[e.key];
      if (zoom) {
        e.preventDefault();
        keys.current.zoomBy(zoom);
        return;
      }
      if (e.ctrlKey && (key === 'y' || (key === 'z' && e.shiftKey))) {
        e.preventDefault();
        now.redo();
      } else if (e.ctrlKey && key === 'z') {
        e.preventDefault();
        now.undo();
      } else if (!e.ctrlKey && !e.shiftKey && !/^(SELECT|TEXTAREA|INPUT)$/.test(e.target.tagName ?? '')) {
        const tool = TOOLS.find((x) => x.key === key);
        if (tool) now.chooseTool(tool.id);
      }
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [enabled]);
}
