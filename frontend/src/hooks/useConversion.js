import { useCallback, useRef, useState } from 'react';
import { BASIC_OPTIONS, processImageWith } from '../bridge/bridge.js';

// The chart on screen, the photo and options it was made from, and the processing flag.
// Conversions may overlap (a slider settles while an earlier one still runs): only the answer to
// the most recent request reaches the screen, and the flag clears when that request completes.
// Every failure is logged; the chart that was shown stays, and a failure of the most recent
// request goes to `onFailure(failure, photo, chartPhoto)`, with the photo that failed and the one
// the chart on screen belongs to (null before the first chart); a chart shown calls `onShown()`.
// `refusal(photo, width, chart)` may refuse a request before it is sent (chart null) or its
// answer before it is drawn; what it returns is the failure passed on.
// A photo is { path, url }: its file and the picture shown for it.
export function useConversion({ onFailure, onShown, refusal }) {
  const [shown, setShown] = useState({ chart: null, photo: null, options: null });
  const [processing, setProcessing] = useState(false);
  const latest = useRef(0);
  const shownPhoto = useRef(null);
  const handlers = useRef({});
  handlers.current = { onFailure, onShown, refusal };

  const convert = useCallback(async (photo, width, colorLimit, options = BASIC_OPTIONS) => {
    if (!photo.path) return;
    const request = ++latest.current;
    const failed = (failure) => handlers.current.onFailure?.(failure, photo, shownPhoto.current);
    const refused = handlers.current.refusal?.(photo, width, null);
    if (refused) {
      setProcessing(false);
      failed(refused);
      return;
    }
    setProcessing(true);
    try {
      const result = await processImageWith(photo.path, width, colorLimit, options);
      if (request !== latest.current) return;
      const tooMuch = handlers.current.refusal?.(photo, width, result);
      if (tooMuch) {
        failed(tooMuch);
        return;
      }
      shownPhoto.current = photo;
      setShown({ chart: result, photo, options });
      handlers.current.onShown?.();
    } catch (err) {
      console.error(err);
      if (request === latest.current) failed(err);
    } finally {
      if (request === latest.current) setProcessing(false);
    }
  }, []);

  return { chart: shown.chart, chartPhoto: shown.photo, chartMadeWith: shown.options, processing, convert };
}
