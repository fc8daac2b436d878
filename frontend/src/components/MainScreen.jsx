import React, { useCallback, useEffect, useRef, useState } from 'react';
import { getImageBase64, pickFile, saveImageWith, savePatternWith } from '../bridge.js';
import { cellSize } from '../cellSize.js';
import { useConversion, useSettle } from '../conversion.js';
import { useNotices } from '../notices.js';
import { patternPaper } from '../patternPaper.js';
import { chartLabel, otherLanguage, texts } from '../texts.js';
import AboutPanel from './AboutPanel.jsx';
import BusyIndicator from './BusyIndicator.jsx';
import ChartChoices, { chartOptions } from './ChartChoices.jsx';
import ChartGrid from './ChartGrid.jsx';
import DonateButton from './DonateButton.jsx';
import LanguageToggle from './LanguageToggle.jsx';
import Notices from './Notices.jsx';
import PaletteCard from './PaletteCard.jsx';
import SliderControl from './SliderControl.jsx';

export const DEFAULTS = { width: 80, colorLimit: 24, zoom: 10, paper: 'A4', threads: 'basic', cleanup: false };

// The whole page: photo and chart side by side, the sliders, the palette and the save flow.
// Failures of the native side are written to the console and told in a notice; the screen
// keeps what it had. The photo beside the chart is the one the chart was made from: a photo
// that cannot be converted gives its place back, and a save always saves the chart's photo.
export default function MainScreen({ initialLanguage }) {
  const [language, setLanguage] = useState(initialLanguage);
  const [photoPath, setPhotoPath] = useState('');
  const [photoUrl, setPhotoUrl] = useState('');
  const [width, setWidth] = useState(DEFAULTS.width);
  const [colorLimit, setColorLimit] = useState(DEFAULTS.colorLimit);
  const [zoom, setZoom] = useState(DEFAULTS.zoom);
  const [paper, setPaper] = useState(DEFAULTS.paper);
  const [threads, setThreads] = useState(DEFAULTS.threads);
  const [cleanup, setCleanup] = useState(DEFAULTS.cleanup);
  // '' while nothing is saved, else which save runs: 'jpg' or 'pdf'. One save at a time.
  const [saving, setSaving] = useState('');
  const [patternStyle, setPatternStyle] = useState('color');
  const [aboutOpen, setAboutOpen] = useState(false);
  const notices = useNotices();
  const { fail } = notices;
  const t = texts[language];

  // What the flows started from callbacks must see: the values now, not at their creation.
  const current = useRef({});
  current.current = { photoPath, photoUrl, width, colorLimit, threads, cleanup };
  const currentOptions = () => chartOptions(current.current.threads, current.current.cleanup);
  const savingNow = useRef(false);

  const showPhoto = (photo) => {
    setPhotoPath(photo.path);
    setPhotoUrl(photo.url);
    current.current.photoPath = photo.path;
    current.current.photoUrl = photo.url;
  };

  // A photo whose newest conversion failed is not left beside another photo's chart: the
  // preview goes back to the chart's photo (or to none before the first chart). A newer photo
  // being read meanwhile keeps its place.
  const conversionFailed = (failure, photo, chartPhoto) => {
    fail('noticeReadFailed', failure);
    if (current.current.photoPath !== photo.path) return;
    const back = chartPhoto ?? { path: '', url: '' };
    if (back.path !== photo.path) showPhoto(back);
  };
  const { chart, chartPhoto, processing, convert } = useConversion(conversionFailed);

  const currentPhoto = () => ({ path: current.current.photoPath, url: current.current.photoUrl });

  const settle = useSettle(() => {
    const { width: w, colorLimit: limit } = current.current;
    const photo = currentPhoto();
    if (photo.path) convert(photo, w, limit, currentOptions());
  });

  const changeWidth = (value) => {
    setWidth(value);
    current.current.width = value;
    settle();
  };
  const changeColorLimit = (value) => {
    setColorLimit(value);
    current.current.colorLimit = value;
    settle();
  };
  const changeThreads = (value) => {
    setThreads(value);
    current.current.threads = value;
    settle();
  };
  const changeCleanup = (value) => {
    setCleanup(value);
    current.current.cleanup = value;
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
    setPhotoPath(path);
    current.current.photoPath = path;
    let url;
    try {
      url = await getImageBase64(path);
    } catch (err) {
      console.error(err);
      if (current.current.photoPath === path) fail('noticeReadFailed', err);
      return;
    }
    if (current.current.photoPath !== path) return;
    setPhotoUrl(url);
    current.current.photoUrl = url;
    const { width: w, colorLimit: limit } = current.current;
    convert({ path, url }, w, limit, currentOptions());
  }, [convert, fail]);

  // `call` answers with the saved file's path, or '' when the dialog was cancelled.
  const runSave = async (kind, call) => {
    if (!photoPath || !chart || savingNow.current) return;
    savingNow.current = true;
    setSaving(kind);
    try {
      const saved = await call();
      if (saved) notices.saved(saved);
    } catch (err) {
      console.error(err);
      fail('noticeSaveFailed', err);
    } finally {
      savingNow.current = false;
      setSaving('');
    }
  };
  const save = () =>
    runSave('jpg', () =>
      saveImageWith(
        chartPhoto.path,
        width,
        colorLimit,
        cellSize(paper, chart, zoom),
        chartOptions(threads, cleanup),
      ),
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

  const paperOptions = [
    { value: 'A4', text: t.paperA4 },
    { value: 'A3', text: t.paperA3 },
    { value: 'SCREEN', text: t.screenSize },
  ];
  const paperText = paperOptions.find((o) => o.value === paper).text;
  const styleOptions = [
    { value: 'color', text: t.styleColor },
    { value: 'bw', text: t.styleBw },
  ];
  const styleText = styleOptions.find((o) => o.value === patternStyle).text;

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
      <header style={headerStyle} {...behind}>
        <div style={{ display: 'flex', alignItems: 'center', gap: '12px' }}>
          <h1 className="title">Tramelia</h1>
          <button type="button" ref={aboutButton} style={aboutButtonStyle} onClick={() => setAboutOpen(true)}>
            {t.aboutBtn}
          </button>
        </div>
        <LanguageToggle language={language} onToggle={() => setLanguage(otherLanguage)} />
      </header>

      {aboutOpen && <AboutPanel t={t} onClose={() => setAboutOpen(false)} />}

      <main className="glass-card" {...behind}>
        <div style={topRowStyle}>
          <p style={{ color: 'var(--text-secondary)', margin: 0 }}>{t.tagline}</p>
          <div style={{ display: 'flex', gap: '10px' }}>
            <button type="button" className="btn-primary" onClick={openPhoto}>
              {photoPath ? t.changePhoto : t.openPhoto}
            </button>
            {photoPath && (
              <div style={{ display: 'flex', gap: '8px', alignItems: 'center' }}>
                <select
                  className="btn-primary"
                  style={paperStyle}
                  value={paper}
                  aria-label={paperText}
                  onChange={(e) => setPaper(e.target.value)}
                >
                  {paperOptions.map((o) => (
                    <option key={o.value} value={o.value}>
                      {o.text}
                    </option>
                  ))}
                </select>
                <button
                  type="button"
                  className="btn-primary"
                  style={{ background: 'var(--accent-color)' }}
                  disabled={saving !== ''}
                  aria-busy={saving === 'jpg'}
                  onClick={save}
                >
                  {saving === 'jpg' ? t.saving : t.saveBtn}
                </button>
                <button
                  type="button"
                  className="btn-primary"
                  style={{ background: 'var(--accent-color)' }}
                  disabled={saving !== ''}
                  aria-busy={saving === 'pdf'}
                  onClick={savePdf}
                >
                  {saving === 'pdf' ? t.saving : t.savePdf}
                </button>
                <select
                  className="btn-primary"
                  style={paperStyle}
                  value={patternStyle}
                  aria-label={styleText}
                  onChange={(e) => setPatternStyle(e.target.value)}
                >
                  {styleOptions.map((o) => (
                    <option key={o.value} value={o.value}>
                      {o.text}
                    </option>
                  ))}
                </select>
              </div>
            )}
          </div>
        </div>

        <div className="preview-container">
          <div className="preview-box" data-testid="photo-preview">
            {photoUrl ? (
              <img src={photoUrl} alt="Original" style={photoStyle} />
            ) : (
              <p style={{ color: 'var(--text-secondary)', margin: 0 }}>{t.noImage}</p>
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
          <SliderControl label={t.sizePoints} value={width} min={10} max={200} onChange={changeWidth} />
          <SliderControl label={t.qtyColors} value={colorLimit} min={2} max={100} onChange={changeColorLimit} />
          <SliderControl label={t.zoomPoint} value={zoom} suffix="px" min={4} max={30} onChange={setZoom} />
          <ChartChoices t={t} threads={threads} cleanup={cleanup} onThreads={changeThreads} onCleanup={changeCleanup} />
        </div>
      </main>

      {chart && <PaletteCard chart={chart} t={t} language={language} inert={aboutOpen} />}

      <Notices notices={notices.notices} t={t} onDismiss={notices.dismiss} inert={aboutOpen} />

      <DonateButton t={t} inert={aboutOpen} />
    </div>
  );
}

const headerStyle = {
  display: 'flex',
  width: '100%',
  justifyContent: 'space-between',
  alignItems: 'center',
  marginTop: '0.5rem',
};

const aboutButtonStyle = {
  background: 'rgba(255,255,255,0.1)',
  border: '1px solid rgba(255,255,255,0.15)',
  borderRadius: '8px',
  padding: '4px 12px',
  color: 'var(--accent-color)',
  fontWeight: 600,
  cursor: 'pointer',
  fontSize: '13px',
};

const topRowStyle = {
  display: 'flex',
  justifyContent: 'space-between',
  alignItems: 'center',
  marginBottom: '1.5rem',
};

const paperStyle = { background: 'rgba(255,255,255,0.1)', padding: '0 10px', fontSize: '13px' };

const photoStyle = { maxWidth: '100%', maxHeight: '100%', objectFit: 'contain' };
