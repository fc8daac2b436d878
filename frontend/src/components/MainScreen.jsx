import React, { useCallback, useEffect, useRef } from 'react';
import { getImageBase64, pickFile, saveImageWith, savePatternWith } from '../bridge/bridge.js';
import { cellSize } from '../chart/cellSize.js';
import { chartOptions } from '../chart/chartOptions.js';
import { patternPaper } from '../chart/patternPaper.js';
import { useConversion } from '../hooks/useConversion.js';
import { useNotices } from '../hooks/useNotices.js';
import { useScreenState } from '../hooks/useScreenState.js';
import { useSettle } from '../hooks/useSettle.js';
import { chartLabel, otherLanguage, texts } from '../texts/texts.js';
import AboutPanel from './AboutPanel.jsx';
import BusyIndicator from './BusyIndicator.jsx';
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
export default function MainScreen({ initialLanguage }) {
  const [state, dispatch, latest] = useScreenState(initialLanguage);
  const { language, photo, width, colorLimit, zoom, paper, threads, cleanup, saving, patternStyle, aboutOpen } = state;
  const notices = useNotices();
  const { fail } = notices;
  const t = texts[language];
  const choose = (name) => (value) => dispatch({ type: 'choose', name, value });
  const latestOptions = () => chartOptions(latest().threads, latest().cleanup);

  // A photo whose newest conversion failed is not left beside another photo's chart: the
  // preview goes back to the chart's photo (or to none before the first chart). A newer photo
  // being read meanwhile keeps its place.
  const conversionFailed = (failure, failedPhoto, chartPhoto) => {
    fail('noticeReadFailed', failure);
    if (latest().photo.path !== failedPhoto.path) return;
    const back = chartPhoto ?? { path: '', url: '' };
    if (back.path !== failedPhoto.path) dispatch({ type: 'photo', photo: back });
  };
  const { chart, chartPhoto, processing, convert } = useConversion(conversionFailed);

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
  const openPhoto = useCallback(async () => {
    let path;
    try {
      path = await pickFile();
    } catch (err) {
      console.error(err);
      fail('noticeOpenFailed', err);
      return;
    }
    if (!path) return;
    dispatch({ type: 'photoPath', path });
    let url;
    try {
      url = await getImageBase64(path);
    } catch (err) {
      console.error(err);
      if (latest().photo.path === path) fail('noticeReadFailed', err);
      return;
    }
    if (latest().photo.path !== path) return;
    dispatch({ type: 'photo', photo: { path, url } });
    const now = latest();
    convert({ path, url }, now.width, now.colorLimit, latestOptions());
  }, [convert, fail, dispatch, latest]);

  // `call` answers with the saved file's path, or '' when the dialog was cancelled.
  const runSave = async (kind, call) => {
    if (!photo.path || !chart || latest().saving) return;
    dispatch({ type: 'saving', kind });
    try {
      const saved = await call();
      if (saved) notices.saved(saved);
    } catch (err) {
      console.error(err);
      fail('noticeSaveFailed', err);
    } finally {
      dispatch({ type: 'saving', kind: '' });
    }
  };
  const save = () =>
    runSave('jpg', () =>
      saveImageWith(chartPhoto.path, width, colorLimit, cellSize(paper, chart, zoom), chartOptions(threads, cleanup)),
    );
  const savePdf = () =>
    runSave('pdf', () =>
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

  const paperChoices = [
    { value: 'A4', text: t.paperA4 },
    { value: 'A3', text: t.paperA3 },
    { value: 'SCREEN', text: t.screenSize },
  ];
  const styleChoices = [
    { value: 'color', text: t.styleColor },
    { value: 'bw', text: t.styleBw },
  ];
  const textOf = (choices, value) => choices.find((o) => o.value === value).text;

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
        <LanguageToggle language={language} onToggle={() => choose('language')(otherLanguage(language))} />
      </header>

      {aboutOpen && <AboutPanel t={t} onClose={() => dispatch({ type: 'choose', name: 'aboutOpen', value: false })} />}

      <main className="glass-card" {...behind}>
        <div className="top-row">
          <p className="tagline">{t.tagline}</p>
          <div className="file-actions">
            <button type="button" className="btn-primary" onClick={openPhoto}>
              {photo.path ? t.changePhoto : t.openPhoto}
            </button>
            {photo.path && (
              <div className="save-actions">
                <ChoiceSelect
                  label={textOf(paperChoices, paper)}
                  value={paper}
                  choices={paperChoices}
                  onChange={choose('paper')}
                />
                <SaveButton kind="jpg" saving={saving} text={t.saveBtn} savingText={t.saving} onSave={save} />
                <SaveButton kind="pdf" saving={saving} text={t.savePdf} savingText={t.saving} onSave={savePdf} />
                <ChoiceSelect
                  label={textOf(styleChoices, patternStyle)}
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
              <img src={photo.url} alt="Original" className="photo" />
            ) : (
              <p className="empty-text">{t.noImage}</p>
            )}
            <p className="preview-label">{t.labelOriginal}</p>
          </div>
          <div className="preview-frame">
            <div className="preview-box chart-preview" data-testid="chart-preview">
              {chartContent}
              <p className="preview-label">{t.labelCrossStitch}</p>
            </div>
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
          <SliderControl label={t.zoomPoint} value={zoom} suffix="px" min={4} max={30} onChange={choose('zoom')} />
          <ChartChoices
            t={t}
            threads={threads}
            cleanup={cleanup}
            onThreads={chooseAndConvert('threads')}
            onCleanup={chooseAndConvert('cleanup')}
          />
        </div>
      </main>

      {chart && <PaletteCard chart={chart} t={t} language={language} inert={aboutOpen} />}

      <Notices notices={notices.notices} t={t} onDismiss={notices.dismiss} inert={aboutOpen} />

      <DonateButton t={t} inert={aboutOpen} />
    </div>
  );
}
