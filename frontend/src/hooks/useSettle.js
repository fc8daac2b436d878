import { useCallback, useEffect, useRef } from 'react';

export const SETTLE_MS = 500;

// Calls the latest `action` once `delay` ms have passed since the last `restart()`. The
// action is read when the wait ends, so it sees the screen as it is then.
export function useSettle(action, delay = SETTLE_MS) {
  const actionRef = useRef(action);
  actionRef.current = action;
  const timer = useRef(null);

  useEffect(() => () => clearTimeout(timer.current), []);

  return useCallback(() => {
    clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      timer.current = null;
      actionRef.current();
    }, delay);
  }, [delay]);
}
