import { useRef } from 'react';
import { saveChart, saveChartImage, saveChartPattern } from '../bridge/bridge.js';
import { cellSize } from '../chart/cellSize.js';
import { documentOf } from '../chart/chartDocument.js';
import { patternPaper } from '../chart/patternPaper.js';

// The three saves of the chart on screen, as edited: the JPEG, the PDF and the chart file. One
// save runs at a time; each tells its end in a notice and gives the keyboard back to `origin`.
// Answers with { save, savePdf, saveChartFile } (each `(origin)`, resolving with whether a file
// was saved) and `saveChartFileRef`, the newest saveChartFile for flows that outlive a render
// (the close question, the replace question).
export function useSaves({ chart, editor, latest, dispatch, notices, returnFocus }) {
  const { fail, succeeded } = notices;
  // `call` answers with the saved file's path, or '' when the dialog was cancelled. Every save
  // sends the chart on screen, whatever the sliders have moved to since.
  const runSave = async (kind, origin, call) => {
    if (!chart || latest().saving) return false;
    dispatch({ type: 'saving', kind });
    try {
      const saved = await call();
      if (saved) {
        succeeded('save');
        notices.saved(saved, origin);
      }
      return Boolean(saved);
    } catch (err) {
      console.error(err);
      fail('save', 'noticeSaveFailed', err, origin);
      return false;
    } finally {
      dispatch({ type: 'saving', kind: '' });
      returnFocus(origin);
    }
  };
  const save = (origin) =>
    runSave('jpg', origin, () => saveChartImage(documentOf(chart), cellSize(latest().paper, chart, latest().zoom)));
  const savePdf = (origin) =>
    runSave('pdf', origin, () => {
      const { paper, patternStyle, language } = latest();
      return saveChartPattern(documentOf(chart), patternPaper(paper), patternStyle, language);
    });
  // The chart file holds the edits: once it is saved they are no longer unsaved.
  const saveChartFile = (origin) =>
    runSave('chart', origin, async () => {
      const sent = documentOf(chart);
      const steps = editor?.done.length;
      const saved = await saveChart(sent);
      if (saved && editor && editor.done.length === steps) editor.markSaved();
      return saved;
    });
  const saveChartFileRef = useRef(saveChartFile);
  saveChartFileRef.current = saveChartFile;
  return { save, savePdf, saveChartFile, saveChartFileRef };
}
