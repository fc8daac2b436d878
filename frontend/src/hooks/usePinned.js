import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';

// Whether something the stitcher needs in view has left the top of the window: `room` is the
// element that keeps its place in the page. With `while(active)` given, only while the focus is
// somewhere that needs it (the chart, the thread list). Answers { pinned, box }: `box` is the
// room's left and width, for the pinned element to keep them, or null while not pinned. Follows
// scrolling, resizing and the focus. `box` also holds the room's height, which it keeps while
// what it holds is pinned elsewhere.
export function usePinned(room, needsIt = () => true) {
  const [place, setPlace] = useState(null);
  const wanted = useRef(needsIt);
  wanted.current = needsIt;
  const check = useCallback(() => {
    const el = room.current;
    if (!el) return setPlace(null);
    const rect = el.getBoundingClientRect();
    const out = rect.top < 0 && rect.height > 0;
    const next = out && wanted.current() ? { left: rect.left, width: rect.width, height: rect.height } : null;
    const same = (a, b) => a?.left === b?.left && a?.width === b?.width && a?.height === b?.height;
    setPlace((now) => (same(now, next) ? now : next));
  }, [room]);
  useEffect(() => {
    // Focus moving from one element to another is judged where it lands (during the move it is
    // on neither); focus going nowhere, once it has gone.
    let later = 0;
    const left = (e) => {
      if (e.relatedTarget) return;
      clearTimeout(later);
      later = setTimeout(check, 0);
    };
    window.addEventListener('scroll', check, { passive: true });
    window.addEventListener('resize', check);
    document.addEventListener('focusin', check);
    document.addEventListener('focusout', left);
    return () => {
      clearTimeout(later);
      window.removeEventListener('scroll', check);
      window.removeEventListener('resize', check);
      document.removeEventListener('focusin', check);
      document.removeEventListener('focusout', left);
    };
  }, [check]);
  return { pinned: place !== null, box: place };
}

// Scrolls the window the least that brings the band from `top` to `bottom` (in the window's
// coordinates) into sight: below what is pinned at the window's top (the page's scroll padding,
// which the screen sets while the tool bar is pinned) and above the window's foot, the top first
// when the band is taller than the room.
export function keepInWindow(top, bottom) {
  const clear = parseFloat(getComputedStyle(document.documentElement).scrollPaddingTop) || 0;
  if (top < clear) window.scrollBy(0, top - clear);
  else if (bottom > window.innerHeight) window.scrollBy(0, Math.min(bottom - window.innerHeight, top - clear));
}

// Keeps an element from growing smaller while `holdFor` stays the same (a list whose items come
// and go with the edits): what is below it may move, what is above it never does, even at the
// foot of a scrolled page. A new `holdFor` lets it take its own height again.
export function useNoShrink(ref, holdFor) {
  const tallest = useRef(0);
  useLayoutEffect(() => {
    tallest.current = 0;
    if (ref.current) ref.current.style.minHeight = '';
  }, [ref, holdFor]);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const height = el.offsetHeight;
    if (height > tallest.current) tallest.current = height;
    else if (height < tallest.current) el.style.minHeight = `${tallest.current}px`;
  });
}
