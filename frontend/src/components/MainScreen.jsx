import React, { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import {
  getImageBase64,
  openChart,
  pickFile,
  saveChart,
  saveChartImage,
  saveChartPattern,
  threadRange,
} from '../bridge/bridge.js';
import { NO_STITCH, chartOf, documentOf, keptSections, listedThreads, threadCode, threadName } from '../chart/chartDocument.js';
import { repaintSquares } from '../chart/chartSquares.js';
import { cellSize } from '../chart/cellSize.js';
import { chartHeightFor, tooLargeToShow } from '../chart/chartLimit.js';
import { chartOptions } from '../chart/chartOptions.js';
import { fitZoom, gridSide, ZOOM_MAX, ZOOM_MIN } from '../chart/fitZoom.js';
import { patternPaper } from '../chart/patternPaper.js';
import { TOOLS, useChartEdits } from '../hooks/useChartEdits.js';
import { useCloseGuard } from '../hooks/useCloseGuard.js';
import { useConversion } from '../hooks/useConversion.js';
import { useFocusReturn } from '../hooks/useFocusReturn.js';
import { useNotices } from '../hooks/useNotices.js';
import { useScreenState } from '../hooks/useScreenState.js';
import { useSettle } from '../hooks/useSettle.js';
import { chartLabel, editStatusText, keptText, otherLanguage, texts } from '../texts/texts.js';
import { visibleText } from '../texts/visibleText.js';
import AboutPanel from './AboutPanel.jsx';
import AddThread from './AddThread.jsx';
import BusyIndicator from './BusyIndicator.jsx';
import ChartBox from './ChartBox.jsx';
import ChartChoices from './ChartChoices.jsx';
import ChartGrid from './ChartGrid.jsx';
import ChoiceSelect from './ChoiceSelect.jsx';
import DetailsForm from './DetailsForm.jsx';
import DonateButton from './DonateButton.jsx';
import EditToolbar from './EditToolbar.jsx';
import LanguageToggle from './LanguageToggle.jsx';
import Notices from './Notices.jsx';
import PaletteCard from './PaletteCard.jsx';
import ReplaceQuestion from './ReplaceQuestion.jsx';
import SaveButton from './SaveButton.jsx';
import SliderControl from './SliderControl.jsx';

// The whole page: photo and chart side by side, the sliders, the palette and the save flow.
// Failures of the native side are written to the console and told in a notice; the screen
// keeps what it had. The photo beside the chart is the one the chart was made from: a photo
// that cannot be converted gives its place back, and a save always saves the chart's photo.
// The keyboard focus is never lost: a dialog, a save or a notice that ends gives it back to the
// control that started it.
export default function MainScreen({ initialLanguage }) {
  const [state, dispatch, latest] = useScreenState(initialLanguage);
  const { language, photo, width, colorLimit, zoom, paper, threads, cleanup, blends, saving, patternStyle, aboutOpen } = state;
  const notices = useNotices();
  const { fail, refuse, succeeded, dismiss } = notices;
  const t = texts[language];
  const choose = (name) => (value) => dispatch({ type: 'choose', name, value });
  const latestOptions = () => chartOptions(latest().threads, latest().cleanup, latest().blends);
  const openButton = useRef(null);
  const returnFocus = useFocusReturn(useCallback(() => openButton.current, []));

  // The size of each photo's picture, learnt when its preview is drawn: with it, a width that
  // would make a chart too large to draw is refused before the engine is asked.
  const pictureSizes = useRef(new Map());
  const refusal = (asked, askedWidth, answer) => {
    if (answer) return tooLargeToShow(answer.width, answer.height);
    const picture = pictureSizes.current.get(asked.url);
    return picture ? tooLargeToShow(askedWidth, chartHeightFor(askedWidth, picture)) : null;
  };

  // A photo whose newest conversion failed is not left beside another photo's chart: the
  // preview goes back to the chart's photo (or to none before the first chart). A newer photo
  // being read meanwhile keeps its place.
  const conversionFailed = (failure, failedPhoto, chartPhoto) => {
    if (failure?.limit) refuse('convert', 'noticeChartTooLarge', failure);
    else fail('convert', 'noticeReadFailed', failure);
    if (latest().photo.path !== failedPhoto.path) return;
    const back = chartPhoto ?? { path: '', url: '' };
    if (back.path !== failedPhoto.path) dispatch({ type: 'photo', photo: back });
  };
  const { chart, processing, convert, showChart } = useConversion({
    onFailure: conversionFailed,
    onShown: () => succeeded('convert'),
    refusal,
  });

  // The edits of the chart on screen; an edit repaints its own squares of the grid.
  const grid = useRef(null);
  const repaint = useCallback((indices) => {
    if (grid.current && chart && indices.length > 0) repaintSquares(grid.current, chart, indices);
  }, [chart]);
  const squares = useCallback(() => grid.current, []);
  const edits = useChartEdits(chart, squares, repaint);
  const { editor } = edits;
  const edited = Boolean(editor?.edited);

  // An edited chart is not replaced without asking: `whenReplaced(go, kept)` runs `go` at once
  // when nothing is edited, else once the stitcher has saved the chart or let it go; `kept` runs
  // when she keeps it (Cancel, or a save that did not happen).
  const [question, setQuestion] = useState(null);
  // The chart's details form; its answer changes the chart's texts (an edit, unsaved until the
  // chart file is saved).
  const [detailsOpen, setDetailsOpen] = useState(false);
  const [, setDetailsChanged] = useState(0);
  const detailsDone = useCallback(
    (details) => {
      setDetailsOpen(false);
      if (details && editor?.setDetails(details)) setDetailsChanged((n) => n + 1);
    },
    [editor],
  );
  const whenReplaced = (go, kept) => {
    if (!editor || !editor.edited) {
      go();
      return;
    }
    setQuestion({ go, kept });
  };
  const answerQuestion = useCallback(
    async (answer) => {
      const { go, kept } = question;
      setQuestion(null);
      if (answer === 'discard') {
        editor.markSaved();
        go();
      } else if (answer === 'save' && (await saveChartFileRef.current(null))) go();
      else kept?.();
    },
    [question, editor],
  );

  const settle = useSettle(() => {
    const now = latest();
    if (now.photo.path) convert(now.photo, now.width, now.colorLimit, latestOptions());
  });
  // A choice that changes the chart converts again once the sliders have been still.
  // An edited chart is asked about first: a slider then stays where it was until she answers.
  const chooseAndConvert = (name) => (value) => {
    if (question) return;
    whenReplaced(() => {
      dispatch({ type: 'choose', name, value });
      settle();
    });
  };

  // A photo whose picture arrives after a newer photo was chosen is dropped, so the preview,
  // the chart and the next save always belong to the same file.
  // A failed read keeps the new path (the next width or colour change tries it again) and
  // leaves the preview and the chart as they were.
  const openPhoto = (origin) => whenReplaced(() => pickPhoto(origin), () => returnFocus(origin));
  const pickPhoto = async (origin) => {
    let path;
    try {
      path = await pickFile();
    } catch (err) {
      console.error(err);
      fail('open', 'noticeOpenFailed', err, origin);
      returnFocus(origin);
      return;
    }
    returnFocus(origin);
    if (!path) return;
    dispatch({ type: 'photoPath', path });
    let url;
    try {
      url = await getImageBase64(path);
    } catch (err) {
      console.error(err);
      if (latest().photo.path === path) fail('open', 'noticeReadFailed', err, origin);
      return;
    }
    if (latest().photo.path !== path) return;
    succeeded('open');
    dispatch({ type: 'photo', photo: { path, url } });
    const now = latest();
    convert({ path, url }, now.width, now.colorLimit, latestOptions());
  };

  // A chart file opened takes the place of the photo and its chart: no photo shows beside it, and
  // the controls that make a chart from a photo wait for the next photo.
  const openChartFile = (origin) => whenReplaced(() => pickChartFile(origin), () => returnFocus(origin));
  const pickChartFile = async (origin) => {
    let answer;
    try {
      answer = await openChart();
    } catch (err) {
      console.error(err);
      fail('open', 'noticeChartOpenFailed', err, origin);
      returnFocus(origin);
      return;
    }
    returnFocus(origin);
    if (!answer) return;
    const tooLarge = tooLargeToShow(answer.Width, answer.Height);
    if (tooLarge) {
      refuse('open', 'noticeChartTooLarge', tooLarge, origin);
      return;
    }
    let opened;
    try {
      opened = chartOf(answer);
    } catch (err) {
      console.error(err);
      fail('open', 'noticeChartOpenFailed', err, origin);
      return;
    }
    succeeded('open');
    succeeded('convert');
    dispatch({ type: 'photo', photo: { path: '', url: '' } });
    showChart(opened);
  };

  // `call` answers with the saved file's path, or '' when the dialog was cancelled. Every save
  // sends the chart on screen, whatever the sliders have moved to since. Answers whether a file
  // was saved.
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
    runSave('jpg', origin, () => saveChartImage(documentOf(chart), cellSize(paper, chart, zoom)));
  const savePdf = (origin) =>
    runSave('pdf', origin, () => saveChartPattern(documentOf(chart), patternPaper(paper), patternStyle, language));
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
  useCloseGuard(edited, language, () => saveChartFileRef.current(null));

  // The page's keys, from anywhere on the page but the About panel and the question: Ctrl+S saves
  // the chart file; with a chart, P, F, R, E and I choose a tool, Ctrl+Z undoes, Ctrl+Shift+Z and
  // Ctrl+Y redo.
  const keys = useRef(null);
  keys.current = { saveChartFile, edits, chart };
  useEffect(() => {
    if (aboutOpen || question || detailsOpen) return undefined;
    const onKey = (e) => {
      if (e.altKey || e.metaKey || e.defaultPrevented) return;
      const { saveChartFile: saveFile, edits: now, chart: shown } = keys.current;
      const key = e.key.toLowerCase();
      if (e.ctrlKey && !e.shiftKey && key === 's') {
        e.preventDefault();
        const active = document.activeElement;
        saveFile(active && active !== document.body ? active : null);
        return;
      }
      if (!shown) return;
      if (e.ctrlKey && (key === 'y' || (key === 'z' && e.shiftKey))) {
        e.preventDefault();
        now.redo();
      } else if (e.ctrlKey && key === 'z') {
        e.preventDefault();
        now.undo();
      } else if (!e.ctrlKey && !e.shiftKey && !/^(SELECT|TEXTAREA|INPUT)$/.test(e.target.tagName ?? '')) {
        const tool = TOOLS.find((x) => x.key === key);
        if (tool) now.chooseTool(tool.id);
      }
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [aboutOpen, question, detailsOpen]);

  // The threads listed and their counts follow the chart on screen and its edits; a thread just
  // added from the whole range is listed while it is the chosen one, stitches or not.
  const { version } = edits;
  const added = edits.chosen !== null && typeof edits.chosen === 'object' ? edits.chosen : null;
  const listed = useMemo(
    () => (chart && editor ? listedThreads(chart, editor.counts, added) : []),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [chart, editor, version, added],
  );
  // The whole range, asked for once, when Add thread is first opened.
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
  const adder = useMemo(() => <AddThread t={t} range={loadRange} onAdd={addThread} />, [t, loadRange, addThread]);
  // The chip of a thread just added is chosen already.
  const chooseChip = useCallback((index) => index >= 0 && chooseThread(index), [chooseThread]);
  const kept = chart ? keptSections(chart) : [];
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
  const statusText = edits.status
    ? editStatusText(language, { ...edits.status, threadName: statusName(edits.status) })
    : '';

  // The window's title names the chart on screen. The name is shown with its control characters
  // written out and its direction isolated, as the notices show names.
  // The keyboard's square on the chart, placed over its square of the grid and kept in sight.
  const [cursor, setCursor] = useState(null);
  const [cursorBox, setCursorBox] = useState(null);
  useEffect(() => setCursor(null), [chart]);
  useLayoutEffect(() => {
    const el = grid.current;
    if (cursor === null || !el || !chart) {
      setCursorBox(null);
      return;
    }
    const style = getComputedStyle(el);
    const inset = (parseFloat(style.paddingLeft) || 0) + (parseFloat(style.borderLeftWidth) || 0);
    const x = cursor % chart.width;
    const y = Math.floor(cursor / chart.width);
    setCursorBox({
      left: el.offsetLeft + inset + x * (zoom + 1),
      top: el.offsetTop + inset + y * (zoom + 1),
      width: zoom,
      height: zoom,
    });
  }, [cursor, zoom, chart]);
  const cursorElement = useRef(null);
  useEffect(() => {
    cursorElement.current?.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
  }, [cursorBox]);

  // A mark before it says there are unsaved edits.
  const chartName = chart ? chart.title || t.untitledChart : '';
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

  // A dismissed notice gives the focus back to the control that started its flow, when the
  // focus was in the notice. Escape dismisses the newest notice while the About panel is closed.
  const dismissNotice = (notice) => {
    dismiss(notice.id);
    returnFocus(notice.origin);
  };
  const noticeList = notices.notices;
  useEffect(() => {
    if (aboutOpen || noticeList.length === 0) return undefined;
    const onKey = (e) => {
      if (e.key !== 'Escape' || e.defaultPrevented) return;
      const newest = noticeList.reduce((a, b) => (b.id > a.id ? b : a));
      dismiss(newest.id);
      returnFocus(newest.origin);
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [aboutOpen, noticeList, dismiss, returnFocus]);

  // The window's process reloads the page at #restarted after its web view had to restart:
  // the stitcher is told once, and a reload of her own does not tell her again.
  useEffect(() => {
    if (window.location.hash !== '#restarted') return;
    refuse('view', 'noticeRestarted', null);
    window.history.replaceState(null, '', window.location.pathname + window.location.search);
  }, [refuse]);

  // Fit: the largest zoom at which the chart's whole width shows in its box. A chart that
  // would then be taller than the box leaves the room of a scroll bar at its side.
  const chartBox = useRef(null);
  const fit = () => {
    const box = chartBox.current;
    if (!box || !chart) return;
    const style = getComputedStyle(box);
    const borders = parseFloat(style.borderLeftWidth) + parseFloat(style.borderRightWidth) || 0;
    const barNow = Math.max(0, box.offsetWidth - box.clientWidth - borders);
    const whole = box.clientWidth + barNow;
    const bar = barNow || scrollBarWidth();
    const roomFor = (z) => (gridSide(chart.height, z) > box.clientHeight ? whole - bar : whole);
    choose('zoom')(fitZoom(chart.width, roomFor));
  };

  const paperChoices = [
    { value: 'A4', text: t.paperA4 },
    { value: 'A3', text: t.paperA3 },
    { value: 'SCREEN', text: t.screenSize },
  ];
  const styleChoices = [
    { value: 'color', text: t.styleColor },
    { value: 'bw', text: t.styleBw },
  ];

  // While the About panel is up nothing behind it can be pressed: the layer takes the pointer,
  // and `inert` keeps the keyboard (Tab, Enter) and screen readers out as well.
  const behind = aboutOpen || question || detailsOpen ? { inert: '' } : {};

  // The keyboard's square: the arrows move it (from the top left at first), Space applies the
  // tool there (with Shift, the eraser takes the whole area), so every tool works without a
  // pointer. The other keys still scroll the box.
  const onChartKey = (e) => {
    if (!chart || e.altKey || e.metaKey || e.ctrlKey) return false;
    const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
    if (steps[e.key]) {
      const [dx, dy] = steps[e.key];
      const at = cursor ?? -1;
      const x = at < 0 ? 0 : Math.min(chart.width - 1, Math.max(0, (at % chart.width) + dx));
      const y = at < 0 ? 0 : Math.min(chart.height - 1, Math.max(0, Math.floor(at / chart.width) + dy));
      setCursor(y * chart.width + x);
      return true;
    }
    if (e.key === ' ' && cursor !== null) {
      edits.apply(cursor, e.shiftKey);
      return true;
    }
    return false;
  };

  let chartContent;
  if (chart)
    chartContent = (
      <ChartGrid
        ref={grid}
        chart={chart}
        zoom={zoom}
        label={chartLabel(language, chart.width, chart.height, listed.length)}
        pointer={edits.pointer}
      />
    );
  else chartContent = <p>{processing ? t.processing : t.waitingImage}</p>;

  // Over a chart, work in progress shows as a small mark; an empty box says it in its text.
  let busyText = '';
  if (chart && processing) busyText = t.processing;
  else if (saving) busyText = t.saving;

  return (
    <div className="main-container">
      <header className="page-header" {...behind}>
        <div className="header-start">
          <h1 className="title">Tramelia</h1>
          <button
            type="button"
            ref={aboutButton}
            className="about-button"
            onClick={() => dispatch({ type: 'choose', name: 'aboutOpen', value: true })}
          >
            {t.aboutBtn}
          </button>
        </div>
        <Notices notices={noticeList} t={t} language={language} onDismiss={dismissNotice} inert={aboutOpen} />
        <LanguageToggle
          language={language}
          label={t.switchLanguage}
          onToggle={() => choose('language')(otherLanguage(language))}
        />
      </header>

      {question && <ReplaceQuestion t={t} onAnswer={answerQuestion} />}
      {detailsOpen && chart && (
        <DetailsForm
          t={t}
          details={{ title: chart.title, designer: chart.designer, copyright: chart.copyright }}
          onDone={detailsDone}
        />
      )}
      {aboutOpen && <AboutPanel t={t} onClose={() => dispatch({ type: 'choose', name: 'aboutOpen', value: false })} />}

      <main className="glass-card" {...behind}>
        <div className="top-row">
          <p className="tagline">{t.tagline}</p>
          <div className="file-actions">
            <button type="button" ref={openButton} className="btn-primary" onClick={(e) => openPhoto(e.currentTarget)}>
              {photo.path ? t.changePhoto : t.openPhoto}
            </button>
            <button type="button" className="btn-primary" onClick={(e) => openChartFile(e.currentTarget)}>
              {t.openChart}
            </button>
            {(photo.path || chart) && (
              <div className="save-actions">
                <ChoiceSelect
                  label={t.paperLabel}
                  value={paper}
                  choices={paperChoices}
                  onChange={choose('paper')}
                />
                <SaveButton kind="jpg" saving={saving} text={t.saveBtn} savingText={t.saving} onSave={save} />
                <SaveButton kind="pdf" saving={saving} text={t.savePdf} savingText={t.saving} onSave={savePdf} />
                <ChoiceSelect
                  label={t.styleLabel}
                  value={patternStyle}
                  choices={styleChoices}
                  onChange={choose('patternStyle')}
                />
                <SaveButton kind="chart" saving={saving} text={t.saveChart} savingText={t.saving} onSave={saveChartFile} />
              </div>
            )}
          </div>
        </div>

        {chart && (
          <EditToolbar
            t={t}
            tool={edits.tool}
            onTool={edits.chooseTool}
            canUndo={Boolean(editor?.canUndo)}
            canRedo={Boolean(editor?.canRedo)}
            onUndo={edits.undo}
            onRedo={edits.redo}
            chosen={chosenEntry ? { ...chosenEntry, code: threadCode(chosenEntry), name: threadName(chosenEntry) } : null}
            status={statusText}
            onDetails={() => setDetailsOpen(true)}
          />
        )}

        <div className="preview-container">
          <div className="preview-box" data-testid="photo-preview">
            {photo.url ? (
              <img
                src={photo.url}
                alt="Original"
                className="photo"
                onLoad={(e) =>
                  pictureSizes.current.set(photo.url, { width: e.target.naturalWidth, height: e.target.naturalHeight })
                }
              />
            ) : (
              <p className="empty-text">{t.noImage}</p>
            )}
            <p className="preview-label">{t.labelOriginal}</p>
          </div>
          <div className="preview-frame">
            <ChartBox ref={chartBox} focusable={Boolean(chart)} label={t.chartCursor} onKey={onChartKey}>
              {chartContent}
              {chart && cursorBox && (
                <div ref={cursorElement} className="chart-cursor" data-testid="chart-cursor" style={cursorBox} />
              )}
              <p className="preview-label">{t.labelCrossStitch}</p>
            </ChartBox>
            <BusyIndicator text={busyText} />
          </div>
        </div>

        <div className="controls-panel">
          {photoless && (
            <p id="photo-controls-why" className="controls-caption">
              {t.fromChartFile}
            </p>
          )}
          <SliderControl
            label={t.sizePoints}
            value={width}
            min={10}
            max={200}
            disabled={photoless}
            describedBy={photoless ? 'photo-controls-why' : undefined}
            onChange={chooseAndConvert('width')}
          />
          <SliderControl
            label={t.qtyColors}
            value={colorLimit}
            min={2}
            max={100}
            disabled={photoless}
            describedBy={photoless ? 'photo-controls-why' : undefined}
            onChange={chooseAndConvert('colorLimit')}
          />
          <SliderControl
            label={t.zoomPoint}
            value={zoom}
            suffix="px"
            min={ZOOM_MIN}
            max={ZOOM_MAX}
            onChange={choose('zoom')}
          >
            <button type="button" className="fit-button" title={t.fitTitle} disabled={!chart} onClick={fit}>
              {t.fit}
            </button>
          </SliderControl>
          <ChartChoices
            t={t}
            threads={threads}
            cleanup={cleanup}
            blends={blends}
            disabled={photoless}
            describedBy={photoless ? 'photo-controls-why' : undefined}
            onThreads={chooseAndConvert('threads')}
            onCleanup={chooseAndConvert('cleanup')}
            onBlends={chooseAndConvert('blends')}
          />
        </div>
      </main>

      {chart && (
        <PaletteCard
          threads={listed}
          t={t}
          language={language}
          inert={aboutOpen || Boolean(question) || detailsOpen}
          chosen={edits.chosenIndex ?? (added ? -1 : null)}
          onChoose={chooseChip}
          adder={adder}
        >
          {kept.length > 0 && (
            <p className="kept-note" data-testid="kept-note">
              {`${t.keptIntro} ${keptText(language, kept)}.`}
            </p>
          )}
        </PaletteCard>
      )}

      <DonateButton t={t} inert={aboutOpen} />
    </div>
  );
}

// The width of a classic scroll bar in this engine (0 where scroll bars float over the content).
let measuredBar = null;
function scrollBarWidth() {
  if (measuredBar === null) {
    const probe = document.createElement('div');
    probe.style.cssText = 'position:absolute;top:-200px;width:100px;height:100px;overflow:scroll';
    document.body.appendChild(probe);
    measuredBar = probe.offsetWidth - probe.clientWidth;
    probe.remove();
  }
  return measuredBar;
}
