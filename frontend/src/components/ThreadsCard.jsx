import React, { useCallback, useMemo, useRef } from 'react';
import { threadRange } from '../bridge/bridge.js';
import { keptSections, listedThreads } from '../chart/chartDocument.js';
import { keptText } from '../texts/texts.js';
import AddThread from './AddThread.jsx';
import PaletteCard from './PaletteCard.jsx';

// The threads the chart lists (listedThreads), with their counts of every kind, following every
// edit (`state` is the editor's snapshot, replaced with each): a thread just added from the whole
// range is listed while it is the chosen one, stitches or not.
export function useListedThreads(chart, editor, state, chosen) {
  const added = chosen !== null && typeof chosen === 'object' ? chosen : null;
  // The whole snapshot: its kinds count tells of changes of the other kinds' counts.
  return useMemo(() => (chart ? listedThreads(chart, state.counts, added, editor?.kinds ?? null) : []), [chart, editor, state, added]);
}

// The threads of the chart on screen, under it: `listed` (useListedThreads) with their counts,
// Add thread, and what a chart file held that the window keeps without drawing. The whole range
// is asked for once, when Add thread is first opened; a failure to get it is told through `fail`.
// `limits` are the chart's (chart/chartLimit.js).
export default function ThreadsCard({ chart, listed, edits, t, language, inert, fail, limits }) {
  const added = edits.chosen !== null && typeof edits.chosen === 'object' ? edits.chosen : null;
  const fullRange = useRef(null);
  const loadRange = useCallback(() => {
    fullRange.current ??= threadRange('full').catch((err) => {
      console.error(err);
      fullRange.current = null;
      fail('threads', 'noticeThreadsFailed', err);
      throw err;
    });
    return fullRange.current;
  }, [fail]);
  const { choose: chooseThread, add: addThread } = edits;
  // The palette grows in place as threads join it: its length says when.
  const entries = chart.palette.length;
  const adder = useMemo(
    () => <AddThread t={t} range={loadRange} onAdd={addThread} palette={chart.palette} entries={entries} limits={limits} />,
    [t, loadRange, addThread, chart.palette, entries, limits],
  );
  // The chip of a thread just added is chosen already.
  const chooseChip = useCallback((index) => index >= 0 && chooseThread(index), [chooseThread]);
  const kept = keptSections(chart);
  return (
    <PaletteCard
      threads={listed}
      t={t}
      language={language}
      inert={inert}
      chosen={edits.chosenIndex ?? (added ? -1 : null)}
      onChoose={chooseChip}
      adder={adder}
      holdFor={chart}
    >
      {kept.length > 0 && (
        <p className="kept-note" data-testid="kept-note">
          {`${t.keptIntro} ${keptText(language, kept)}.`}
        </p>
      )}
    </PaletteCard>
  );
}
