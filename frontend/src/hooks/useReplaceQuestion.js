import { useCallback, useState } from 'react';

// An edited chart is not replaced without asking. `whenReplaced(go, kept)` runs `go` at once
// when nothing is edited, else once the stitcher has saved the chart (`save()`, which resolves
// with whether it saved) or let it go; `kept` runs when she keeps it (Cancel, or a save that did
// not happen). `question` is the open question (null when none), `answer('save' | 'discard' |
// 'cancel')` answers it. `editorNow()` gives the editor of the chart on screen at the time.
export function useReplaceQuestion(editorNow, save) {
  const [question, setQuestion] = useState(null);
  const whenReplaced = (go, kept) => {
    const editor = editorNow();
    if (!editor || !editor.edited) {
      go();
      return;
    }
    setQuestion({ go, kept });
  };
  const answer = useCallback(
    async (choice) => {
      const { go, kept } = question;
      setQuestion(null);
      if (choice === 'discard') {
        editorNow()?.markSaved();
        go();
      } else if (choice === 'save' && (await save())) go();
      else kept?.();
    },
    [question, editorNow, save],
  );
  return { question, whenReplaced, answer };
}
