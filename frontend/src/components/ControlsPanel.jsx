import React from 'react';
import { ZOOM_MAX, ZOOM_SLIDER_MIN, zoomText } from '../chart/chartGeometry.js';
import ChartChoices from './ChartChoices.jsx';
import SliderControl from './SliderControl.jsx';

// The controls under the chart: the width and colour sliders and the thread choices, which make
// a chart from a photo (waiting, greyed and explained, while a chart file is shown), and the
// zoom with Fit and the chart's view beside it. `onChoose(name)` and `onConvert(name)` give a value's handler: a choice of the
// screen, or one that converts the photo again.
export default function ControlsPanel({ t, state, chart, photoless, onChoose, onConvert, onFit }) {
  const { width, colorLimit, zoom, threads, cleanup, blends, view } = state;
  const views = [
    { value: 'colours', text: t.viewColours },
    { value: 'symbols', text: t.viewSymbols },
    { value: 'symbolsOnly', text: t.viewSymbolsOnly },
  ];
  const why = photoless ? 'photo-controls-why' : undefined;
  return (
    <div className="controls-panel">
      {photoless && (
        <p id="photo-controls-why" className="controls-caption">
          {t.fromChartFile}
        </p>
      )}
      <SliderControl label={t.sizePoints} value={width} min={10} max={200} disabled={photoless} describedBy={why} onChange={onConvert('width')} />
      <SliderControl label={t.qtyColors} value={colorLimit} min={2} max={100} disabled={photoless} describedBy={why} onChange={onConvert('colorLimit')} />
      <div className="zoom-control">
        <SliderControl
          label={t.zoomPoint}
          value={Math.min(ZOOM_MAX, Math.max(ZOOM_SLIDER_MIN, Math.round(zoom)))}
          text={zoomText(zoom)}
          suffix="px"
          min={ZOOM_SLIDER_MIN}
          max={ZOOM_MAX}
          onChange={onChoose('zoom')}
        >
          <button type="button" className="fit-button" title={t.fitTitle} disabled={!chart} onClick={onFit}>
            {t.fit}
          </button>
        </SliderControl>
        {chart && (
          <select className="view-select" aria-label={t.viewLabel} value={view} onChange={(e) => onChoose('view')(e.target.value)}>
            {views.map((v) => (
              <option key={v.value} value={v.value}>
                {v.text}
              </option>
            ))}
          </select>
        )}
      </div>
      <ChartChoices
        t={t}
        threads={threads}
        cleanup={cleanup}
        blends={blends}
        disabled={photoless}
        describedBy={why}
        onThreads={onConvert('threads')}
        onCleanup={onConvert('cleanup')}
        onBlends={onConvert('blends')}
      />
    </div>
  );
}
