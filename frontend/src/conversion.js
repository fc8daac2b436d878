import { useCallback, useEffect, useRef, useState } from 'react';
import { processImage } from './bridge.js';

// The chart on screen and its processing flag. Conversions may overlap (a slider settles
// while an earlier one still runs): only the answer to the most recent request reaches the
// screen, and the flag clears when that request completes. A failure is logged and the
// chart that was shown stays.
export function useConversion() {
  const [chart, setChart] = useState(null);
  const [processing, setProcessing] = useState(false);
  const latest = useRef(0);

  const convert = useCallback(async (path, width, colorLimit) => {
    if (!path) return;
    const request = ++latest.current;
    setProcessing(true);
    try {
      const result = await processImage(path, width, colorLimit);
      if (request === latest.current) setChart(result);
    } catch (err) {
      console.error(err);
    } finally {
      if (request === latest.current) setProcessing(false);
    }
  }, []);

  return { chart, processing, convert };
}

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
