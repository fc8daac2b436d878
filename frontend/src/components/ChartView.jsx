import React, { forwardRef, useCallback, useEffect, useImperativeHandle, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { FRAME, contentSide, fitWhole, layoutFor, pointOf, squareAtPoint, zoomFloor, zoomStep } from '../chart/chartGeometry.js';
import { ChartPainter } from '../chart/chartPainter.js';
import { symbolsOf } from '../chart/chartSymbols.js';
import { bandLayer, bandRegion, regionOf, stitchLayer } from '../chart/stitchLayer.js';
import { keepInWindow } from '../hooks/usePinned.js';
import { squareText } from '../texts/texts.js';
import BusyIndicator from './BusyIndicator.jsx';
import ChartBox from './ChartBox.jsx';
import ChartOverview from './ChartOverview.jsx';

// The chart's side of the screen: its scrolling box over the chart's whole picture, drawn on one
// canvas that stays in the box's view (ChartPainter draws the part that shows), the overview
// when the chart is larger than its box, the square under the pointer or the keyboard's square
// told in words (column, row, thread; the keyboard's square also to screen readers, politely),
// the busy mark, and what the box says before there is a chart.
//
// Moving around: the box's scroll bars and keys (ChartBox); Ctrl+wheel zooms around the
// pointer; dragging with the middle button, or with Space held, pans. The keyboard's square
// moves with the arrows (from the top left at first) and Space applies the tool there (with
// Shift, the eraser takes the whole area); Escape or Enter ends a joined line, as a double click
// does. The part stitches, lines, knots and beads and the line being drawn are layers of the
// painter (stitchLayer.js), drawn again where an edit changed them.
// `zoom` is the screen's; `onZoom(zoom)` asks for another. The handle's `fit()` asks for the
// zoom that shows the whole chart, `zoomBy(dir)` for a step in (1) or out (-1) around the
// keyboard's square, else the pointer over the chart, else the box's middle.
// `layers` are drawn above the squares (see chartPainter.js); the handle's `redrawArea(c0, r0,
// c1, r1)` draws the squares under a layer's changed elements again.
//
// A scroll draws the canvas and moves the overview's frame, and nothing else: no render of this
// component (the part shown lives in a ref and a small store the overview hears), no reading of
// the layout (the canvas stays put in the box's view, so its place on the pixel grid holds).
function ChartView({ chart, editor, editorState, zoom, view, edits, t, language, label, processing, busyText, onZoom, layers }, ref) {
  const box = useRef(null);
  const content = useRef(null);
  const canvas = useRef(null);
  const painter = useRef(null);
  // The painter of the chart shown, for the overview: read from a ref during a render, a new
  // chart's render would still hand it the painter of the chart before.
  const [shownPainter, setShownPainter] = useState(null);
  const [room, setRoom] = useState({ width: 0, height: 0 });
  const [cursor, setCursor] = useState(null);
  const [hover, setHover] = useState(null);
  // The part of the content shown ({ left, top, width, height }); the canvas's size is state,
  // which a zoom or the box's size changes, never a scroll.
  const shown = useRef({ left: 0, top: 0, width: 0, height: 0 });
  const shownStore = useMemo(() => shownParts(), []);
  const [canvasSize, setCanvasSize] = useState({ width: 0, height: 0 });
  const anchor = useRef(null); // the chart point to keep in place through a zoom change
  const pointerAt = useRef(null); // the pointer over the box, in the box's pixels
  const pan = useRef(null);
  const spaceHeld = useRef(false);
  const pressedAt = useRef(null); // the square last pressed with the pointer, where the arrows go on from

  const width = chart ? contentSide(chart.width, zoom) : 0;
  const height = chart ? contentSide(chart.height, zoom) : 0;
  // The palette grows and shrinks in place with a thread an edit adds (and its undo).
  const paletteSize = chart?.palette.length ?? 0;
  const symbols = useMemo(() => (chart ? symbolsOf(chart.palette.slice(0, paletteSize)) : []), [chart, paletteSize]);

  // A new chart shows from its top-left corner, without a keyboard's square yet.
  useLayoutEffect(() => {
    setCursor(null);
    setHover(null);
    pressedAt.current = null;
    anchor.current = null;
    box.current?.scrollTo?.(0, 0);
  }, [chart]);

  // The box's inside, followed as the window changes.
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return undefined;
    const measure = () => setRoom((was) => (was.width === el.clientWidth && was.height === el.clientHeight ? was : { width: el.clientWidth, height: el.clientHeight }));
    measure();
    if (typeof ResizeObserver === 'undefined') return undefined;
    const watch = new ResizeObserver(measure);
    watch.observe(el);
    return () => watch.disconnect();
  }, [chart]);

  // What of the content shows: the whole of an axis that fits, else the box's width of it from
  // the scroll position.
  const showing = useCallback(() => {
    const el = box.current;
    const w = Math.min(el.clientWidth, width);
    const h = Math.min(el.clientHeight, height);
    return { left: width > el.clientWidth ? el.scrollLeft : 0, top: height > el.clientHeight ? el.scrollTop : 0, width: w, height: h };
  }, [width, height]);

  // The canvas is moved by less than a pixel onto the screen's pixel grid: a canvas that starts
  // between two pixels (a box centred on a half pixel) would be shown resampled, blurred.
  const shift = useRef({ x: 0, y: 0 });
  const snap = (ratio) => {
    const el = canvas.current;
    const r = el.getBoundingClientRect();
    const baseX = r.left - shift.current.x;
    const baseY = r.top - shift.current.y;
    const x = Math.round(baseX * ratio) / ratio - baseX;
    const y = Math.round(baseY * ratio) / ratio - baseY;
    if (Math.abs(x - shift.current.x) > 1e-3 || Math.abs(y - shift.current.y) > 1e-3) {
      el.style.transform = x || y ? `translate(${x}px, ${y}px)` : '';
      shift.current = { x, y };
    }
  };

  const draw = useCallback(
    (scrolled = false) => {
      if (!painter.current || !box.current) return;
      const part = showing();
      const ratio = window.devicePixelRatio || 1;
      painter.current.setView({ ...part, zoom, view, ratio });
      if (!scrolled) snap(ratio);
      shown.current = part;
      setCanvasSize((was) => (was.width === part.width && was.height === part.height ? was : { width: part.width, height: part.height }));
      shownStore.set(part);
    },
    [showing, zoom, view, shownStore],
  );
  const onScroll = useCallback(() => draw(true), [draw]);

  // One painter a chart; every square the editor changes is drawn again at once.
  useLayoutEffect(() => {
    if (!chart) {
      painter.current = null;
      setShownPainter(null);
      return undefined;
    }
    painter.current = new ChartPainter(canvas.current, chart, (i) => symbols[i] ?? '');
    setShownPainter(painter.current);
    const redrawChart = (region) => {
      if (region) painter.current?.redrawArea(Math.floor(region.x0), Math.floor(region.y0), Math.ceil(region.x1), Math.ceil(region.y1));
    };
    const stopCells = editor?.onCells((indices) => painter.current?.redraw(indices));
    const stopKinds = editor?.onKinds((ops) => redrawChart(regionOf(chart, ops)));
    let band = edits.band.now;
    const stopBand = edits.band.listen((now) => {
      redrawChart(bandRegion(band));
      band = now;
      redrawChart(bandRegion(now));
    });
    return () => {
      stopCells?.();
      stopKinds?.();
      stopBand();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [chart, editor]);
  useEffect(() => {
    painter.current?.symbolsChanged((i) => symbols[i] ?? '');
  }, [symbols]);
  useEffect(() => {
    // The stitch layer keeps its lines by place until the editor changes the other kinds.
    const version = () => editor?.kinds.changes ?? 0;
    painter.current?.setLayers(chart ? [stitchLayer(chart, version), bandLayer(edits.band), ...(layers ?? [])] : []);
  }, [layers, chart, editor, edits.band]);

  // A zoom change keeps its anchor (a chart point and where it is in the box) in place; the
  // box's middle when nothing asked for another.
  useLayoutEffect(() => {
    const el = box.current;
    if (!el || !chart) return;
    const held = anchor.current;
    anchor.current = null;
    if (held) {
      // A point on the frame before the first square stays where it is on the frame.
      const at = pointOf(zoom, held.x, held.y);
      el.scrollLeft = (held.x < 0 ? held.cx : at.x) + content.current.offsetLeft - held.boxX;
      el.scrollTop = (held.y < 0 ? held.cy : at.y) + content.current.offsetTop - held.boxY;
    }
    draw();
  }, [zoom, chart, room, draw]);

  // The chart point at a place of the box ({ boxX, boxY } in the box's pixels) at zoom `z`.
  const chartPointAt = (boxX, boxY, z = zoom) => {
    const el = box.current;
    const { pitch } = layoutFor(z);
    const cx = boxX + el.scrollLeft - content.current.offsetLeft;
    const cy = boxY + el.scrollTop - content.current.offsetTop;
    return { x: (cx - FRAME) / pitch, y: (cy - FRAME) / pitch, cx, cy };
  };
  const zoomAround = (next, boxX, boxY) => {
    if (!chart || next === zoom) return;
    anchor.current = { ...chartPointAt(boxX, boxY), boxX, boxY };
    onZoom(next);
  };
  const floor = () => (chart ? zoomFloor(chart, room) : 1);
  // Where a zoom without a pointer holds still: the keyboard's square, else (`pointer`) the
  // pointer, else the box's middle.
  const stillPoint = (z, usePointer) => {
    const el = box.current;
    if (cursor !== null && chart) {
      const { pitch, square } = layoutFor(z);
      const col = cursor % chart.width;
      const row = (cursor - col) / chart.width;
      return {
        boxX: FRAME + col * pitch + square / 2 + content.current.offsetLeft - el.scrollLeft,
        boxY: FRAME + row * pitch + square / 2 + content.current.offsetTop - el.scrollTop,
      };
    }
    return (usePointer && pointerAt.current) || { boxX: el.clientWidth / 2, boxY: el.clientHeight / 2 };
  };

  useImperativeHandle(ref, () => ({
    fit() {
      if (!chart || !box.current) return;
      const el = box.current;
      anchor.current = null;
      onZoom(fitWhole(chart, { width: el.clientWidth, height: el.clientHeight }));
    },
    zoomBy(dir) {
      if (!chart) return;
      const { boxX, boxY } = stillPoint(zoom, true);
      zoomAround(zoomStep(zoom, dir, floor()), boxX, boxY);
    },
    // A layer's elements changed over these squares (columns [c0, c1), rows [r0, r1)).
    redrawArea(c0, r0, c1, r1) {
      painter.current?.redrawArea(c0, r0, c1, r1);
    },
  }));

  // Any other zoom change (the slider's, Fit's) holds the keyboard's square still, else the
  // chart's point at the box's top-left corner, as the box always kept its scroll position: the
  // point is taken from the box as it was drawn at the zoom before.
  const lastZoom = useRef(zoom);
  if (lastZoom.current !== zoom) {
    if (!anchor.current && box.current && content.current && chart) {
      const { boxX, boxY } = cursor !== null ? stillPoint(lastZoom.current, false) : { boxX: 0, boxY: 0 };
      anchor.current = { ...chartPointAt(boxX, boxY, lastZoom.current), boxX, boxY };
    }
    lastZoom.current = zoom;
  }

  // Ctrl+wheel zooms around the pointer, a step at a time.
  const wheel = useRef(null);
  wheel.current = (e) => {
    if (!e.ctrlKey || !chart) return;
    e.preventDefault();
    const r = box.current.getBoundingClientRect();
    zoomAround(zoomStep(zoom, e.deltaY < 0 ? 1 : -1, floor()), e.clientX - r.left - box.current.clientLeft, e.clientY - r.top - box.current.clientTop);
  };
  useEffect(() => {
    const el = box.current;
    const onWheel = (e) => wheel.current(e);
    el.addEventListener('wheel', onWheel, { passive: false });
    return () => el.removeEventListener('wheel', onWheel);
  }, []);

  // A line being drawn by keyboard follows the keyboard's square to its top-left corner.
  const { tools: stitchTools, band } = edits;
  useEffect(() => {
    const last = stitchTools?.lineLast;
    if (last && cursor !== null && chart) band.set({ from: last, to: [cursor % chart.width, Math.floor(cursor / chart.width)] });
  }, [cursor, chart, stitchTools, band]);

  // The keyboard's square in sight, and said.
  useEffect(() => {
    painter.current?.setCursor(cursor);
    if (cursor === null || !chart) return;
    const el = box.current;
    const { pitch, square } = layoutFor(zoom);
    const col = cursor % chart.width;
    const row = (cursor - col) / chart.width;
    const x = FRAME + col * pitch + content.current.offsetLeft;
    const y = FRAME + row * pitch + content.current.offsetTop;
    const margin = 4;
    if (x - margin < el.scrollLeft) el.scrollLeft = x - margin;
    else if (x + square + margin > el.scrollLeft + el.clientWidth) el.scrollLeft = x + square + margin - el.clientWidth;
    if (y - margin < el.scrollTop) el.scrollTop = y - margin;
    else if (y + square + margin > el.scrollTop + el.clientHeight) el.scrollTop = y + square + margin - el.clientHeight;
    // Nor under the tool bar pinned over the page, nor below the window, while the keys move it.
    if (el.contains(document.activeElement)) {
      const top = el.getBoundingClientRect().top + el.clientTop + y - el.scrollTop - margin;
      keepInWindow(top, top + square + 2 * margin);
    }
  }, [cursor, chart, zoom]);

  const squareOf = (e) => {
    const r = canvas.current.getBoundingClientRect();
    const at = squareAtPoint(chart, zoom, e.clientX - r.left + shown.current.left, e.clientY - r.top + shown.current.top);
    return at ? at.row * chart.width + at.col : null;
  };
  // The pointer's chart position, in stitches from the top-left corner (fractions within a square).
  const positionOf = (e) => {
    const r = canvas.current.getBoundingClientRect();
    const { pitch } = layoutFor(zoom);
    return [(e.clientX - r.left + shown.current.left - FRAME) / pitch, (e.clientY - r.top + shown.current.top - FRAME) / pitch];
  };
  const pointer = {
    onPointerDown: (e) => {
      if (!chart) return;
      // The press takes the page's default away, and with it the focus a click gives: the chart
      // takes the keyboard here, as a document's canvas does, so its keys act after a click.
      // Marked as the pointer's until a key is pressed in it (ChartBox).
      if ((e.button === 0 || e.button === 1) && box.current && document.activeElement !== box.current) {
        box.current.setAttribute('data-by-pointer', '');
        box.current.focus({ preventScroll: true });
      }
      if (e.button === 1 || (e.button === 0 && spaceHeld.current)) {
        e.preventDefault();
        pan.current = { x: e.clientX, y: e.clientY, left: box.current.scrollLeft, top: box.current.scrollTop };
        e.currentTarget.setPointerCapture?.(e.pointerId);
        return;
      }
      if (e.button !== 0) return;
      const index = squareOf(e);
      if (index === null) return;
      e.preventDefault();
      pressedAt.current = index;
      if (edits.press(index, e.shiftKey, positionOf(e))) e.currentTarget.setPointerCapture?.(e.pointerId);
    },
    onPointerMove: (e) => {
      if (!chart) return;
      const r = box.current.getBoundingClientRect();
      pointerAt.current = { boxX: e.clientX - r.left, boxY: e.clientY - r.top };
      if (pan.current) {
        box.current.scrollLeft = pan.current.left - (e.clientX - pan.current.x);
        box.current.scrollTop = pan.current.top - (e.clientY - pan.current.y);
        return;
      }
      const index = squareOf(e);
      if (index !== null) edits.drag(index, positionOf(e));
      if (index !== hover) {
        setHover(index);
        painter.current?.setHover(index);
      }
    },
    onPointerUp: (e) => {
      pan.current = null;
      edits.release(chart ? positionOf(e) : null);
    },
    onPointerCancel: () => {
      pan.current = null;
      edits.release();
    },
    onDoubleClick: () => edits.endLine(),
    onPointerLeave: () => {
      pointerAt.current = null;
      setHover(null);
      painter.current?.setHover(null);
    },
    onAuxClick: (e) => e.preventDefault(),
  };

  const onChartKey = (e) => {
    if (!chart || e.altKey || e.metaKey || e.ctrlKey) return false;
    const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
    if (steps[e.key]) {
      const [dx, dy] = steps[e.key];
      // The first key after a press goes on from the square pressed; otherwise from the corner.
      const fromPress = box.current?.hasAttribute('data-by-pointer') ? pressedAt.current : null;
      const at = cursor ?? fromPress ?? -1;
      const x = at < 0 ? 0 : Math.min(chart.width - 1, Math.max(0, (at % chart.width) + dx));
      const y = at < 0 ? 0 : Math.min(chart.height - 1, Math.max(0, Math.floor(at / chart.width) + dy));
      setCursor(y * chart.width + x);
      return true;
    }
    if (e.key === ' ') {
      // Held, Space pans with the pointer; pressed, it applies the tool at the keyboard's square.
      // With Shift it erases the area under the square, whatever the tool, but for the half
      // stitch, whose other diagonal Shift gives.
      if (!e.repeat && cursor !== null) {
        if (e.shiftKey && edits.tool !== 'half') edits.eraseArea(cursor);
        else edits.apply(cursor, e.shiftKey);
      }
      spaceHeld.current = true;
      return true;
    }
    if (e.key === 'Escape' || e.key === 'Enter') return edits.endLine();
    return false;
  };
  useEffect(() => {
    const up = (e) => {
      if (e.key === ' ') spaceHeld.current = false;
    };
    document.addEventListener('keyup', up);
    window.addEventListener('blur', up);
    return () => {
      document.removeEventListener('keyup', up);
      window.removeEventListener('blur', up);
    };
  }, []);

  const textOf = (index) => (index === null || !chart ? '' : squareText(language, chart, index, edits.tools?.under(index)));
  const cursorText = textOf(cursor);
  const infoText = hover !== null ? textOf(hover) : cursorText;
  const larger = chart && (width > room.width || height > room.height);

  return (
    <div className="preview-frame">
      <ChartBox ref={box} focusable={Boolean(chart)} label={t.chartCursor} onKey={onChartKey} onScroll={onScroll}>
        {chart ? (
          <div ref={content} className="chart-content" data-testid="chart-content" style={{ width, height }} {...pointer}>
            <canvas
              ref={canvas}
              className="chart-canvas"
              data-testid="chart-canvas"
              role="img"
              aria-label={label}
              style={{ width: canvasSize.width, height: canvasSize.height }}
            />
          </div>
        ) : (
          <p>{processing ? t.processing : t.waitingImage}</p>
        )}
        <p className="preview-label">{t.labelCrossStitch}</p>
      </ChartBox>
      {chart && infoText && (
        <p className="square-info" data-testid="square-info" aria-hidden="true">
          {infoText}
        </p>
      )}
      {chart && (
        <div className="visually-hidden" role="status">
          <p data-testid="square-said">{cursorText}</p>
        </div>
      )}
      {larger && (
        <ChartOverview
          painter={shownPainter}
          chart={chart}
          zoom={zoom}
          shown={shownStore}
          editorState={editorState}
          onMove={(x, y) => {
            const el = box.current;
            const at = pointOf(zoom, x, y);
            el.scrollLeft = at.x - el.clientWidth / 2;
            el.scrollTop = at.y - el.clientHeight / 2;
          }}
        />
      )}
      <BusyIndicator text={busyText} />
    </div>
  );
}

// The part of the content shown, for the overview: `now`, `set(part)`, `listen(listener)`.
function shownParts() {
  const listeners = new Set();
  let now = { left: 0, top: 0, width: 0, height: 0 };
  return {
    get now() {
      return now;
    },
    set(part) {
      if (part.left === now.left && part.top === now.top && part.width === now.width && part.height === now.height) return;
      now = part;
      for (const listener of [...listeners]) listener(now);
    },
    listen(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export default forwardRef(ChartView);
