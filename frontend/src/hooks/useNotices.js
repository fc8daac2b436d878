import { useCallback, useEffect, useRef, useState } from 'react';
import { codeOf, fileName, reasonOf } from '../texts/noticeText.js';

// Short messages to the stitcher about what just happened: a failure with the native side's
// reason, the page's own refusal, or a finished save. A notice belongs to a flow ('open',
// 'convert', 'save', or 'view' for the page itself): a later success of the same flow takes
// away the failures before it, since they no longer hold. Other failures stay until dismissed;
// a save's confirmation goes by itself after SAVED_NOTICE_MS. The same failure twice shows
// once (a retry of a broken picture does not stack up), and only the newest MAX_NOTICES stay.
// Each notice remembers the control that started its flow (`origin`), where the keyboard goes
// back to when the notice is dismissed.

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

  // { kind: 'error' | 'saved', flow, key, detail, values, origin }
  const show = useCallback(
    (notice) => {
      const id = ++lastId.current;
      const same = (n) =>
        n.key === notice.key && n.detail === notice.detail && JSON.stringify(n.values) === JSON.stringify(notice.values);
      setNotices((list) => [...list.filter((n) => !same(n)), { ...notice, id }].slice(-MAX_NOTICES));
      if (notice.kind === 'saved') timers.current.set(id, setTimeout(() => dismiss(id), SAVED_NOTICE_MS));
    },
    [dismiss],
  );

  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach((timer) => clearTimeout(timer));
  }, []);

  // `key` names the failed step's text: noticeOpenFailed, noticeReadFailed, noticeSaveFailed.
  const fail = useCallback(
    (flow, key, failure, origin) =>
      show({ kind: 'error', flow, key, detail: reasonOf(failure), code: codeOf(failure), origin }),
    [show],
  );
  // A failure the page itself finds: `key` and the `values` its text is filled with.
  const refuse = useCallback(
    (flow, key, values, origin) => show({ kind: 'error', flow, key, detail: '', values, origin }),
    [show],
  );
  const saved = useCallback(
    (path, origin) => show({ kind: 'saved', flow: 'save', key: 'noticeSaved', detail: fileName(path), origin }),
    [show],
  );
  const succeeded = useCallback(
    (flow) => setNotices((list) => list.filter((n) => n.kind !== 'error' || n.flow !== flow)),
    [],
  );

  return { notices, fail, refuse, saved, succeeded, dismiss };
}
