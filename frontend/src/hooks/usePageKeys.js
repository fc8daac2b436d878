import { useEffect, useRef } from 'react';
import { TOOLS } from './useChartEdits.js';

// The page's keys, from anywhere on the page while `enabled` (not under the About panel, a
// question or a form): Ctrl+S saves the chart file; with a chart, each tool's key chooses it
// (P, F, R, E, I, B, H, Q, T, K, O), Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, Ctrl++ and
// Ctrl+− zoom in and out (`zoomBy(1)`, `zoomBy(-1)`), and Escape or Enter ends the joined line
// being drawn.
export function usePageKeys(enabled, { saveChartFile, edits, chart, zoomBy }) {
  const keys = useRef(null);
  keys.current = { saveChartFile, edits, chart, zoomBy };
  useEffect(() => {
    if (!enabled) return undefined;
    const onKey = (e) => {
      if (e.altKey || e.metaKey || e.defaultPrevented) return;
      const { saveChartFile: saveFile, edits: now, chart: shown } = keys.current;
      const key = e.key.toLowerCase();
      if (e.ctrlKey && !e.shiftKey && key === 's') {
        e.preventDefault();
        const active = document.activeElement;
        saveFile(active && active !== document.body ? active : null);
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
