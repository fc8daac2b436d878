import React from 'react';
import { ZOOM_MAX, ZOOM_MIN } from '../chart/fitZoom.js';
import ChartChoices from './ChartChoices.jsx';
import SliderControl from './SliderControl.jsx';

// The controls under the chart: the width and colour sliders and the thread choices, which make
// a chart from a photo (waiting, greyed and explained, while a chart file is shown), and the
// zoom with Fit. `onChoose(name)` and `onConvert(name)` give a value's handler: a choice of the
// screen, or one that converts the photo again.
export default function ControlsPanel({ t, state, chart, photoless, onChoose, onConvert, onFit }) {
  const { width, colorLimit, zoom, threads, cleanup, blends } = state;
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
      <SliderControl label={t.zoomPoint} value={zoom} suffix="px" min={ZOOM_MIN} max={ZOOM_MAX} onChange={onChoose('zoom')}>
        <button type="button" className="fit-button" title={t.fitTitle} disabled={!chart} onClick={onFit}>
          {t.fit}
        </button>
      </SliderControl>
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
