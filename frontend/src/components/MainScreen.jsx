import React, { useCallback, useEffect, useRef } from 'react';
import { getImageBase64, pickFile, saveImageWith, savePatternWith } from '../bridge/bridge.js';
import { cellSize } from '../chart/cellSize.js';
import { chartHeightFor, tooLargeToShow } from '../chart/chartLimit.js';
import { chartOptions } from '../chart/chartOptions.js';
import { fitZoom, gridSide, ZOOM_MAX, ZOOM_MIN } from '../chart/fitZoom.js';
import { patternPaper } from '../chart/patternPaper.js';
import { useConversion } from '../hooks/useConversion.js';
import { useFocusReturn } from '../hooks/useFocusReturn.js';
import { useNotices } from '../hooks/useNotices.js';
import { useScreenState } from '../hooks/useScreenState.js';
import { useSettle } from '../hooks/useSettle.js';
import { chartLabel, otherLanguage, texts } from '../texts/texts.js';
import AboutPanel from './AboutPanel.jsx';
import BusyIndicator from './BusyIndicator.jsx';
import ChartBox from './ChartBox.jsx';
import ChartChoices from './ChartChoices.jsx';
import ChartGrid from './ChartGrid.jsx';
import ChoiceSelect from './ChoiceSelect.jsx';
import DonateButton from './DonateButton.jsx';
import LanguageToggle from './LanguageToggle.jsx';
import Notices from './Notices.jsx';
import PaletteCard from './PaletteCard.jsx';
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
  const { language, photo, width, colorLimit, zoom, paper, threads, cleanup, saving, patternStyle, aboutOpen } = state;
  const notices = useNotices();
  const { fail, refuse, succeeded, dismiss } = notices;
  const t = texts[language];
  const choose = (name) => (value) => dispatch({ type: 'choose', name, value });
  const latestOptions = () => chartOptions(latest().threads, latest().cleanup);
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
  const { chart, chartPhoto, chartMadeWith, processing, convert } = useConversion({
    onFailure: conversionFailed,
    onShown: () => succeeded('convert'),
    refusal,
  });

  const settle = useSettle(() => {
    const now = latest();
    if (now.photo.path) convert(now.photo, now.width, now.colorLimit, latestOptions());
  });
  // A choice that changes the chart converts again once the sliders have been still.
  const chooseAndConvert = (name) => (value) => {
    dispatch({ type: 'choose', name, value });
    settle();
  };

  // A photo whose picture arrives after a newer photo was chosen is dropped, so the preview,
  // the chart and the next save always belong to the same file.
  // A failed read keeps the new path (the next width or colour change tries it again) and
  // leaves the preview and the chart as they were.
  const openPhoto = async (origin) => {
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

  // `call` answers with the saved file's path, or '' when the dialog was cancelled.
  const runSave = async (kind, origin, call) => {
    if (!photo.path || !chart || latest().saving) return;
    dispatch({ type: 'saving', kind });
    try {
      const saved = await call();
      if (saved) {
        succeeded('save');
        notices.saved(saved, origin);
      }
    } catch (err) {
      console.error(err);
      fail('save', 'noticeSaveFailed', err, origin);
    } finally {
      dispatch({ type: 'saving', kind: '' });
      returnFocus(origin);
    }
  };
  const save = (origin) =>
    runSave('jpg', origin, () =>
      saveImageWith(chartPhoto.path, width, colorLimit, cellSize(paper, chart, zoom), chartOptions(threads, cleanup)),
    );
  const savePdf = (origin) =>
    runSave('pdf', origin, () =>
      savePatternWith(
        chartPhoto.path,
        width,
        colorLimit,
        patternPaper(paper),
        patternStyle,
        chartOptions(threads, cleanup),
      ),
    );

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
  const behind = aboutOpen ? { inert: '' } : {};

  let chartContent;
  if (chart) chartContent = <ChartGrid chart={chart} zoom={zoom} label={chartLabel(language, chart)} />;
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

      {aboutOpen && <AboutPanel t={t} onClose={() => dispatch({ type: 'choose', name: 'aboutOpen', value: false })} />}

      <main className="glass-card" {...behind}>
        <div className="top-row">
          <p className="tagline">{t.tagline}</p>
          <div className="file-actions">
            <button type="button" ref={openButton} className="btn-primary" onClick={(e) => openPhoto(e.currentTarget)}>
              {photo.path ? t.changePhoto : t.openPhoto}
            </button>
            {photo.path && (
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
              </div>
            )}
          </div>
        </div>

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
            <ChartBox ref={chartBox} focusable={Boolean(chart)} label={t.chartBox}>
              {chartContent}
              <p className="preview-label">{t.labelCrossStitch}</p>
            </ChartBox>
            <BusyIndicator text={busyText} />
          </div>
        </div>

        <div className="controls-panel">
          <SliderControl label={t.sizePoints} value={width} min={10} max={200} onChange={chooseAndConvert('width')} />
          <SliderControl
            label={t.qtyColors}
            value={colorLimit}
            min={2}
            max={100}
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
            onThreads={chooseAndConvert('threads')}
            onCleanup={chooseAndConvert('cleanup')}
          />
        </div>
      </main>

      {chart && (
        <PaletteCard
          chart={chart}
          keyOrder={chartMadeWith?.threads === 'full'}
          t={t}
          language={language}
          inert={aboutOpen}
        />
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
