import { useCallback, useRef, useState } from 'react';
import { BASIC_OPTIONS, processImageWith } from '../bridge/bridge.js';

// The chart on screen, the photo it was made from, and the processing flag. Conversions may
// overlap (a slider settles while an earlier one still runs): only the answer to the most
// recent request reaches the screen, and the flag clears when that request completes. Every
// failure is logged; the chart that was shown stays, and a failure of the most recent request
// goes to `onFailure(failure, photo, chartPhoto)`, with the photo that failed and the one the
// chart on screen belongs to (null before the first chart).
// A photo is { path, url }: its file and the picture shown for it.
export function useConversion(onFailure) {
  const [shown, setShown] = useState({ chart: null, photo: null });
  const [processing, setProcessing] = useState(false);
  const latest = useRef(0);
  const shownPhoto = useRef(null);
  const failed = useRef(onFailure);
  failed.current = onFailure;

  const convert = useCallback(async (photo, width, colorLimit, options = BASIC_OPTIONS) => {
    if (!photo.path) return;
    const request = ++latest.current;
    setProcessing(true);
    try {
      const result = await processImageWith(photo.path, width, colorLimit, options);
      if (request === latest.current) {
        shownPhoto.current = photo;
        setShown({ chart: result, photo });
      }
    } catch (err) {
      console.error(err);
      if (request === latest.current) failed.current?.(err, photo, shownPhoto.current);
    } finally {
      if (request === latest.current) setProcessing(false);
    }
  }, []);

  return { chart: shown.chart, chartPhoto: shown.photo, processing, convert };
}
