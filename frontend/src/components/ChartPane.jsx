import React, { forwardRef, useEffect, useImperativeHandle, useLayoutEffect, useRef, useState } from 'react';
import { fitZoom, gridSide } from '../chart/fitZoom.js';
import BusyIndicator from './BusyIndicator.jsx';
import ChartBox from './ChartBox.jsx';
import ChartGrid from './ChartGrid.jsx';

// The chart's side of the screen: its scrolling box with the chart, the keyboard's square, the
// busy mark, and what the box says before there is a chart. The keyboard's square moves with
// the arrows (from the top left at first) and Space applies the tool there (with Shift, the
// eraser takes the whole area), so every tool works without a pointer; the other keys scroll.
// Its handle's `fit()` gives `onZoom` the zoom that shows the chart's whole width in the box.
function ChartPane({ chart, editor, zoom, edits, t, label, processing, busyText, onZoom }, ref) {
  const grid = useRef(null);
  const chartBox = useRef(null);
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

  // Fit: the largest zoom at which the chart's whole width shows in its box. A chart that
  // would then be taller than the box leaves the room of a scroll bar at its side.
  useImperativeHandle(ref, () => ({
    fit() {
      const box = chartBox.current;
      if (!box || !chart) return;
      const style = getComputedStyle(box);
      const borders = parseFloat(style.borderLeftWidth) + parseFloat(style.borderRightWidth) || 0;
      const barNow = Math.max(0, box.offsetWidth - box.clientWidth - borders);
      const whole = box.clientWidth + barNow;
      const bar = barNow || scrollBarWidth();
      const roomFor = (z) => (gridSide(chart.height, z) > box.clientHeight ? whole - bar : whole);
      onZoom(fitZoom(chart.width, roomFor));
    },
  }));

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
    if (e.key === 'Escape' || e.key === 'Enter') return edits.endLine();
    return false;
  };

  return (
    <div className="preview-frame">
      <ChartBox ref={chartBox} focusable={Boolean(chart)} label={t.chartCursor} onKey={onChartKey}>
        {chart ? (
          <ChartGrid ref={grid} chart={chart} editor={editor} zoom={zoom} label={label} edits={edits} />
        ) : (
          <p>{processing ? t.processing : t.waitingImage}</p>
        )}
        {chart && cursorBox && <div ref={cursorElement} className="chart-cursor" data-testid="chart-cursor" style={cursorBox} />}
        <p className="preview-label">{t.labelCrossStitch}</p>
      </ChartBox>
      <BusyIndicator text={busyText} />
    </div>
  );
}

export default forwardRef(ChartPane);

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
