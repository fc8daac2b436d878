import { useEffect, useRef } from 'react';
import { SAVE_BEFORE_CLOSE, closeWindow, setEditState } from '../bridge/closing.js';

// Closing the window while the chart has unsaved edits asks first, in the window's own dialog
// and the page's language: the native side hears the edit state whenever it changes (and once
// at the start, so a page loaded again after its process ended asks nothing). When the
// stitcher answers Save, `save()` saves the chart file through its own dialog and resolves with
// whether it was saved; the window closes only then, so a cancelled or failed save keeps it.
export function useCloseGuard(edited, language, save) {
  const saveNow = useRef(save);
  saveNow.current = save;

  // Each state is sent once the one before was taken: calls run side by side on the native
  // side, and an edit undone at once must not leave the window asking.
  const told = useRef(Promise.resolve());
  useEffect(() => {
    told.current = told.current
      .then(() => setEditState(edited, language))
      .catch((err) => console.error(err));
  }, [edited, language]);

  useEffect(() => {
    const onSave = async () => {
      try {
        if (await saveNow.current()) await closeWindow();
      } catch (err) {
        console.error(err);
      }
    };
    window.addEventListener(SAVE_BEFORE_CLOSE, onSave);
    return () => window.removeEventListener(SAVE_BEFORE_CLOSE, onSave);
  }, []);
}
