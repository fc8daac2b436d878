import React, { useCallback, useRef, useState } from 'react';
import { getImageBase64, pickFile, saveImage, savePattern } from '../bridge.js';
import { cellSize } from '../cellSize.js';
import { useConversion, useSettle } from '../conversion.js';
import { patternPaper } from '../patternPaper.js';
import { otherLanguage, texts } from '../texts.js';
import AboutPanel from './AboutPanel.jsx';
import ChartGrid from './ChartGrid.jsx';
import DonateButton from './DonateButton.jsx';
import LanguageToggle from './LanguageToggle.jsx';
import PaletteCard from './PaletteCard.jsx';
import SliderControl from './SliderControl.jsx';

export const DEFAULTS = { width: 80, colorLimit: 24, zoom: 10, paper: 'A4' };

// The whole page: photo and chart side by side, the sliders, the palette and the save flow.
// Failures of the native side are written to the console only; the screen keeps what it had.
export default function MainScreen({ initialLanguage }) {
  const [language, setLanguage] = useState(initialLanguage);
  const [photoPath, setPhotoPath] = useState('');
  const [photoUrl, setPhotoUrl] = useState('');
  const [width, setWidth] = useState(DEFAULTS.width);
  const [colorLimit, setColorLimit] = useState(DEFAULTS.colorLimit);
  const [zoom, setZoom] = useState(DEFAULTS.zoom);
  const [paper, setPaper] = useState(DEFAULTS.paper);
  // '' while nothing is saved, else which save runs: 'jpg' or 'pdf'. One save at a time.
  const [saving, setSaving] = useState('');
  const [patternStyle, setPatternStyle] = useState('color');
  const [aboutOpen, setAboutOpen] = useState(false);
  const { chart, processing, convert } = useConversion();
  const t = texts[language];

  // What the flows started from callbacks must see: the values now, not at their creation.
  const current = useRef({});
  current.current = { photoPath, width, colorLimit };
  const savingNow = useRef(false);

  const settle = useSettle(() => {
    const { photoPath: path, width: w, colorLimit: limit } = current.current;
    if (path) convert(path, w, limit);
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

  // A photo whose picture arrives after a newer photo was chosen is dropped, so the preview,
  // the chart and the next save always belong to the same file.
  const openPhoto = useCallback(async () => {
    try {
      const path = await pickFile();
      if (!path) return;
      setPhotoPath(path);
      current.current.photoPath = path;
      const url = await getImageBase64(path);
      if (current.current.photoPath !== path) return;
      setPhotoUrl(url);
      const { width: w, colorLimit: limit } = current.current;
      convert(path, w, limit);
    } catch (err) {
      console.error(err);
    }
  }, [convert]);

  const runSave = async (kind, call) => {
    if (!photoPath || !chart || savingNow.current) return;
    savingNow.current = true;
    setSaving(kind);
    try {
      await call();
    } catch (err) {
      console.error(err);
    } finally {
      savingNow.current = false;
      setSaving('');
    }
  };
  const save = () =>
    runSave('jpg', () => saveImage(photoPath, width, colorLimit, cellSize(paper, chart, zoom)));
  const savePdf = () =>
    runSave('pdf', () =>
      savePattern(photoPath, width, colorLimit, patternPaper(paper), patternStyle),
    );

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
  if (chart) chartContent = <ChartGrid chart={chart} zoom={zoom} />;
  else chartContent = <span>{processing ? t.processing : t.waitingImage}</span>;

  return (
    <div className="main-container">
      <header style={headerStyle} {...behind}>
        <div style={{ display: 'flex', alignItems: 'center', gap: '12px' }}>
          <h1 className="title">Tramelia</h1>
          <button type="button" style={aboutButtonStyle} onClick={() => setAboutOpen(true)}>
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
                  onClick={save}
                >
                  {saving === 'jpg' ? t.saving : t.saveBtn}
                </button>
                <button
                  type="button"
                  className="btn-primary"
                  style={{ background: 'var(--accent-color)' }}
                  disabled={saving !== ''}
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
              <span style={{ color: 'var(--text-secondary)' }}>{t.noImage}</span>
            )}
            <span className="preview-label">{t.labelOriginal}</span>
          </div>
          <div className="preview-box chart-preview" data-testid="chart-preview">
            {chartContent}
            <span className="preview-label">{t.labelCrossStitch}</span>
          </div>
        </div>

        <div className="controls-panel">
          <SliderControl label={t.sizePoints} value={width} min={10} max={200} onChange={changeWidth} />
          <SliderControl label={t.qtyColors} value={colorLimit} min={2} max={100} onChange={changeColorLimit} />
          <SliderControl label={t.zoomPoint} value={zoom} suffix="px" min={4} max={30} onChange={setZoom} />
        </div>
      </main>

      {chart && <PaletteCard dmcList={chart.dmcList} t={t} inert={aboutOpen} />}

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
