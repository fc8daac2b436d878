import { useCallback, useEffect, useRef, useState } from 'react';
import { fileName, reasonOf } from '../texts/noticeText.js';

// Short messages to the stitcher about what just happened: a failure with the native side's
// reason, or a finished save. Failures stay until dismissed; a save's confirmation goes by
// itself after SAVED_NOTICE_MS. The same failure twice shows once (a retry of a broken picture
// does not stack up), and only the newest MAX_NOTICES stay.

export const SAVED_NOTICE_MS = 5000;
export const MAX_NOTICES = 3;

export function useNotices() {
  const [notices, setNotices] = useState([]);
  const timers = useRef(new Map());
  const lastId = useRef(0);

  const dismiss = useCallback((id) => {
    clearTimeout(timers.current.get(id));
    timers.current.delete(id);
    setNotices((list) => list.filter((n) => n.id !== id));
  }, []);

  const show = useCallback(
    (kind, key, detail) => {
      const id = ++lastId.current;
      setNotices((list) => {
        const others = list.filter((n) => n.key !== key || n.detail !== detail);
        return [...others, { id, kind, key, detail }].slice(-MAX_NOTICES);
      });
      if (kind === 'saved') timers.current.set(id, setTimeout(() => dismiss(id), SAVED_NOTICE_MS));
    },
    [dismiss],
  );

  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach((timer) => clearTimeout(timer));
  }, []);

  // `key` names the failed step's text: noticeOpenFailed, noticeReadFailed, noticeSaveFailed.
  const fail = useCallback((key, failure) => show('error', key, reasonOf(failure)), [show]);
  const saved = useCallback((path) => show('saved', 'noticeSaved', fileName(path)), [show]);

  return { notices, fail, saved, dismiss };
}
