// Where the keys that scroll a page move the chart's box: arrows by a few squares, Page Up and
// Page Down by most of a box, Home and End to the chart's top and bottom (with Ctrl, also to its
// left edge). Gives { left, top } to scroll to, or null for a key that does not scroll.
export const ARROW_STEP = 40;

export function scrollTarget(key, ctrl, box) {
  const { scrollLeft: left, scrollTop: top, clientHeight, scrollHeight } = box;
  const page = Math.max(ARROW_STEP, Math.round(clientHeight * 0.9));
  switch (key) {
    case 'ArrowLeft':
      return { left: left - ARROW_STEP, top };
    case 'ArrowRight':
      return { left: left + ARROW_STEP, top };
    case 'ArrowUp':
      return { left, top: top - ARROW_STEP };
    case 'ArrowDown':
      return { left, top: top + ARROW_STEP };
    case 'PageUp':
      return { left, top: top - page };
    case 'PageDown':
      return { left, top: top + page };
    case 'Home':
      return { left: ctrl ? 0 : left, top: 0 };
    case 'End':
      return { left: ctrl ? box.scrollWidth : left, top: scrollHeight };
    default:
      return null;
  }
}
