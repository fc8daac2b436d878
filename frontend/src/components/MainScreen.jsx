import React, { useCallback, useEffect, useRef, useState } from 'react';
import { NO_STITCH, threadCode, threadName } from '../chart/chartDocument.js';
import { requestClose } from '../bridge/closing.js';
import { useChartEdits } from '../hooks/useChartEdits.js';
import { useChartSources } from '../hooks/useChartSources.js';
import { useCloseGuard } from '../hooks/useCloseGuard.js';
import { useFocusReturn } from '../hooks/useFocusReturn.js';
import { useNoticeKeys } from '../hooks/useNoticeKeys.js';
import { useNotices } from '../hooks/useNotices.js';
import { usePinned } from '../hooks/usePinned.js';
import { usePageKeys } from '../hooks/usePageKeys.js';
import { useReplaceQuestion } from '../hooks/useReplaceQuestion.js';
import { useSaves } from '../hooks/useSaves.js';
import { useScreenState } from '../hooks/useScreenState.js';
import { fileName } from '../texts/noticeText.js';
import { chartLabel, editStatusText, otherLanguage, texts } from '../texts/texts.js';
import { visibleText } from '../texts/visibleText.js';
import AboutPanel from './AboutPanel.jsx';
import ChartView from './ChartView.jsx';
import ControlsPanel from './ControlsPanel.jsx';
import DetailsForm from './DetailsForm.jsx';
import DonateButton from './DonateButton.jsx';
import EditToolbar from './EditToolbar.jsx';
import FileActions from './FileActions.jsx';
import KeysPanel from './KeysPanel.jsx';
import LanguageToggle from './LanguageToggle.jsx';
import Notices from './Notices.jsx';
import ReplaceQuestion from './ReplaceQuestion.jsx';
import ThreadsCard, { useListedThreads } from './ThreadsCard.jsx';

// The whole page, put together from its features: where the chart comes from (photo or chart
// file, useChartSources), the chart's view (ChartView), its edits and tools (useChartEdits,
// EditToolbar), its threads (ThreadsCard), the saves (useSaves, FileActions) and the notices
// (useNotices, Notices). Failures of the native side are written to the console and told in a
// notice; the screen keeps what it had. The keyboard focus is never lost: a dialog, a save or a
// notice that ends gives it back to the control that started it. `limits` are the chart's, as the
// native side told them at start (chart/chartLimit.js).
export default function MainScreen({ initialLanguage, limits = null }) {
  const [state, dispatch, latest] = useScreenState(initialLanguage);
  const { language, photo, zoom, saving, aboutOpen, keysOpen, chartFile } = state;
  const t = texts[language];
  const choose = (name) => (value) => dispatch({ type: 'choose', name, value });
  const notices = useNotices();
  const openButton = useRef(null);
  const returnFocus = useFocusReturn(useCallback(() => openButton.current, []));

  // The replace question needs the chart file's save, which needs the chart: it reaches the
  // newest save through a ref filled below.
  const saveRef = useRef(null);
  const saveFromQuestion = useCallback(() => saveRef.current(null), []);
  const editorRef = useRef(null);
  const editorNow = useCallback(() => editorRef.current, []);
  const replace = useReplaceQuestion(editorNow, saveFromQuestion);
  const [detailsOpen, setDetailsOpen] = useState(false);

  const sources = useChartSources({
    dispatch,
    latest,
    notices,
    returnFocus,
    whenReplaced: replace.whenReplaced,
    asking: Boolean(replace.question),
    limits,
  });
  const { chart, processing } = sources;
  const edits = useChartEdits(chart);
  const { editor, state: editorState } = edits;
  const edited = editorState.edited;
  editorRef.current = editor;

  const saves = useSaves({ chart, editor, latest, dispatch, notices, returnFocus });
  saveRef.current = saves.saveChartFileRef.current;
  useCloseGuard(edited, language, () => saves.saveChartFileRef.current(null));

  const covered = aboutOpen || keysOpen || Boolean(replace.question) || detailsOpen;
  const pane = useRef(null);
  const actions = {
    openPhoto: sources.openPhoto,
    openChart: sources.openChartFile,
    saveChartFile: saves.saveChartFile,
    saveChartAs: saves.saveChartAs,
    close: () => requestClose().catch((err) => console.error(err)),
    keys: () => choose('keysOpen')(true),
  };
  usePageKeys(!covered, { actions, edits, chart, zoomBy: (dir) => pane.current?.zoomBy(dir) });
  useNoticeKeys(!aboutOpen && !keysOpen, notices, returnFocus);

  // The chart's details form; its answer changes the chart's texts (an edit, unsaved until the
  // chart file is saved).
  const detailsDone = useCallback(
    (details) => {
      setDetailsOpen(false);
      if (details) editor?.setDetails(details);
    },
    [editor],
  );

  const listed = useListedThreads(chart, editor, editorState, edits.chosen);
  const entryName = (index) => {
    const entry = index === NO_STITCH || index === null ? null : chart?.palette[index];
    return entry ? `${threadCode(entry)} ${threadName(entry)}` : '';
  };
  // The thread an edit painted, named as it was then: an undo may have taken it out of the palette.
  const statusName = (status) => {
    if (status.entry === undefined) return entryName(status.thread);
    return status.entry ? `${threadCode(status.entry)} ${threadName(status.entry)}` : '';
  };
  const chosenEntry = edits.chosenEntry;
  const statusText = edits.status ? editStatusText(language, { ...edits.status, threadName: statusName(edits.status) }) : '';

  // The window's title names the chart on screen (a chart file's by the file's name, as the
  // stitcher knows it), with its control characters written out and its direction isolated, as
  // the notices show names. A mark before it says there are unsaved edits.
  let chartName = '';
  if (chart) chartName = chart.fromFile && chartFile ? fileName(chartFile) : chart.title || t.untitledChart;
  useEffect(() => {
    const named = chartName ? `\u2068${visibleText(chartName)}\u2069 — tramelia` : 'tramelia';
    document.title = edited ? `• ${named}` : named;
  }, [chartName, edited]);

  // A chart opened from a file has no photo: the controls that make a chart from a photo wait,
  // saying why, until a photo is opened.
  const photoless = Boolean(chart) && !photo.path;

  // Focus goes back to the About button when the panel closes, however it was closed.
  const aboutButton = useRef(null);
  const aboutWasOpen = useRef(false);
  useEffect(() => {
    if (aboutWasOpen.current && !aboutOpen) aboutButton.current?.focus();
    aboutWasOpen.current = aboutOpen;
  }, [aboutOpen]);

  const dismissNotice = (notice) => {
    notices.dismiss(notice.id);
    returnFocus(notice.origin);
  };

  // While the About panel is up nothing behind it can be pressed: the layer takes the pointer,
  // and `inert` keeps the keyboard (Tab, Enter) and screen readers out as well.
  const behind = covered ? { inert: '' } : {};

  // While the chart or the thread list has the keyboard, the tool bar (tool, thread, last edit)
  // stays at the top of the window when the page has scrolled it away, and while one of its own
  // buttons has it then. "Saved …" stays in sight too once the header has scrolled away.
  const toolRoom = useRef(null);
  // The chart given the keyboard by a press of the pointer leaves the bar where the page has it:
  // pinned over the window's top, it would cover the rows being stitched under the pointer.
  const toolsNeeded = useCallback(() => {
    const at = document.activeElement;
    return Boolean(at?.closest?.('.palette-card, .edit-bar-pin.is-pinned') || (at?.matches?.('.chart-preview') && !at.hasAttribute('data-by-pointer')));
  }, []);
  const tools = usePinned(toolRoom, toolsNeeded);
  const header = useRef(null);
  const headerGone = usePinned(header);
  // What the keyboard scrolls into view (the chart's square, a chip) is not left under it.
  const pinnedHeight = tools.pinned ? tools.box.height : 0;
  useEffect(() => {
    document.documentElement.style.scrollPaddingTop = pinnedHeight ? `${pinnedHeight + 8}px` : '';
  }, [pinnedHeight]);

  // Over a chart, work in progress shows as a small mark; an empty box says it in its text.
  let busyText = '';
  if (chart && processing) busyText = t.processing;
  else if (saving) busyText = t.saving;

  return (
    <div className="main-container">
      <header className="page-header" ref={header} {...behind}>
        <div className="header-start">
          <h1 className="title">Tramelia</h1>
          <button type="button" ref={aboutButton} className="about-button" onClick={() => choose('aboutOpen')(true)}>
            {t.aboutBtn}
          </button>
          <button type="button" className="about-button keys-button" aria-keyshortcuts="F1" onClick={() => choose('keysOpen')(true)}>
            {t.keysBtn}
          </button>
        </div>
        <Notices notices={notices.notices} t={t} language={language} onDismiss={dismissNotice} inert={aboutOpen} pinSaved={headerGone.pinned} />
        <LanguageToggle language={language} label={t.switchLanguage} onToggle={() => choose('language')(otherLanguage(language))} />
      </header>

      {replace.question && <ReplaceQuestion t={t} onAnswer={replace.answer} />}
      {detailsOpen && chart && (
        <DetailsForm
          t={t}
          details={{ title: chart.title, designer: chart.designer, copyright: chart.copyright }}
          limits={limits}
          onDone={detailsDone}
        />
      )}
      {aboutOpen && <AboutPanel t={t} onClose={() => choose('aboutOpen')(false)} />}
      {keysOpen && <KeysPanel t={t} onClose={() => choose('keysOpen')(false)} />}

      <main className="glass-card" {...behind}>
        <div className="top-row">
          <p className="tagline">{t.tagline}</p>
          <FileActions ref={openButton} t={t} state={state} chart={chart} onChoose={choose} sources={sources} saves={saves} />
        </div>

        {chart && (
          <div className="edit-bar-room" ref={toolRoom} style={tools.pinned ? { minHeight: tools.box.height } : undefined}>
            <div
              className={tools.pinned ? 'edit-bar-pin is-pinned' : 'edit-bar-pin'}
              style={tools.pinned ? { left: tools.box.left, width: tools.box.width } : undefined}
            >
              <EditToolbar
                t={t}
                tool={edits.tool}
                onTool={edits.chooseTool}
                canUndo={editorState.canUndo}
                canRedo={editorState.canRedo}
                onUndo={edits.undo}
                onRedo={edits.redo}
                chosen={chosenEntry ? { ...chosenEntry, code: threadCode(chosenEntry), name: threadName(chosenEntry) } : null}
                status={statusText}
                onDetails={() => setDetailsOpen(true)}
              />
            </div>
          </div>
        )}

        <div className="preview-container">
          <div className="preview-box" data-testid="photo-preview">
            {photo.url ? (
              <img
                src={photo.url}
                alt="Original"
                className="photo"
                onLoad={(e) => sources.photoLoaded(photo.url, { width: e.target.naturalWidth, height: e.target.naturalHeight })}
              />
            ) : (
              <p className="empty-text">{t.noImage}</p>
            )}
            <p className="preview-label">{t.labelOriginal}</p>
          </div>
          <ChartView
            ref={pane}
            chart={chart}
            editor={editor}
            editorState={editorState}
            zoom={zoom}
            view={state.view}
            language={language}
            edits={edits}
            t={t}
            label={chart ? chartLabel(language, chart.width, chart.height, listed.length) : ''}
            processing={processing}
            busyText={busyText}
            onZoom={choose('zoom')}
          />
        </div>

        <ControlsPanel
          t={t}
          state={state}
          chart={chart}
          photoless={photoless}
          opened={state.opened}
          onChoose={choose}
          onConvert={sources.chooseAndConvert}
          onFit={() => pane.current?.fit()}
        />
      </main>

      {chart && (
        <ThreadsCard chart={chart} listed={listed} edits={edits} t={t} language={language} inert={covered} fail={notices.fail} limits={limits} />
      )}

      <DonateButton t={t} inert={aboutOpen} />
    </div>
  );
}
