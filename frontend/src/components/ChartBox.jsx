import React, { forwardRef } from 'react';
import { scrollTarget } from '../chart/scrollKeys.js';

// The chart's scrolling box. With a chart in it, it takes the keyboard focus with Tab and
// scrolls with the arrows, Page Up/Down and Home/End, so a chart larger than the box can be
// seen whole without a pointer. The keys are handled here rather than left to the engine,
// which scrolls a focused box only in some versions and by steps of its own.
// `onKey(e)` sees each key first and answers true for one it has handled (the editing cursor);
// `onScroll` hears every scroll. A box given the keyboard by the pointer is marked
// `data-by-pointer` until a key is pressed in it or it loses the keyboard.
function ChartBox({ focusable, label, onKey, onScroll, children }, ref) {
  const onKeyDown = (e) => {
    const handled = onKey?.(e);
    e.currentTarget.removeAttribute('data-by-pointer');
    if (handled) {
      e.preventDefault();
      return;
    }
    if (e.altKey || e.metaKey || e.shiftKey) return;
    const to = scrollTarget(e.key, e.ctrlKey, e.currentTarget);
    if (!to) return;
    e.preventDefault();
    e.currentTarget.scrollTo(to.left, to.top);
  };
  return (
    <div
      ref={ref}
      className="preview-box chart-preview"
      data-testid="chart-preview"
      tabIndex={focusable ? 0 : undefined}
      role={focusable ? 'region' : undefined}
      aria-label={focusable ? label : undefined}
      onKeyDown={focusable ? onKeyDown : undefined}
      onBlur={(e) => e.currentTarget.removeAttribute('data-by-pointer')}
      onScroll={onScroll}
    >
      {children}
    </div>
  );
}

export default forwardRef(ChartBox);
