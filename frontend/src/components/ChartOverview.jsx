import React, { useEffect, useRef, useState } from 'react';
import { FRAME, layoutFor } from '../chart/chartGeometry.js';

// The whole chart small, in the chart box's corner, with the part on screen framed: shown while
// the chart is larger than its box. A click or a drag on it brings that part of the chart to the
// box's middle (`onMove(x, y)`, a chart point in stitches). It is for the pointer: the keyboard
// moves the box itself, and screen readers have the chart as one picture already.
// `shown` is the chart view's store of the part on screen ({ now, listen }): the frame follows a
// scroll by drawing this canvas again, without a render.
const SIDE = 150;

export default function ChartOverview({ painter, chart, zoom, shown, editorState, onMove }) {
  const canvas = useRef(null);
  const scale = Math.min(SIDE / chart.width, SIDE / chart.height);
  const w = Math.max(1, Math.round(chart.width * scale));
  const h = Math.max(1, Math.round(chart.height * scale));

  // The chart made small once, again a moment after edits stop (a whole chart of a million
  // squares takes a while to scale down), and laid under the frame each time the view moves.
  const ratio = typeof window === 'undefined' ? 1 : window.devicePixelRatio || 1;
  const small = useRef(null);
  const [made, setMade] = useState(0);
  useEffect(() => {
    if (!painter) return undefined;
    const make = () => {
      const picture = document.createElement('canvas');
      picture.width = Math.round(w * ratio);
      picture.height = Math.round(h * ratio);
      const ctx = picture.getContext('2d');
      if (!ctx) return;
      ctx.imageSmoothingEnabled = scale < 1;
      ctx.drawImage(painter.chartPicture, 0, 0, picture.width, picture.height);
      small.current = { picture, of: painter };
      setMade((n) => n + 1);
    };
    if (small.current?.of !== painter || small.current.picture.width !== Math.round(w * ratio)) {
      make();
      return undefined;
    }
    const later = setTimeout(make, 150);
    return () => clearTimeout(later);
  }, [painter, chart, editorState, w, h, scale, ratio]);

  useEffect(() => {
    const el = canvas.current;
    const ctx = el?.getContext('2d');
    if (!ctx || !small.current) return undefined;
    const { picture } = small.current;
    const frame = (part) => drawFrame(el, ctx, picture, part, layoutFor(zoom).pitch, scale * ratio, ratio);
    frame(shown.now);
    return shown.listen(frame);
  }, [made, zoom, shown, scale, ratio]);

  const moveTo = (e) => {
    const r = canvas.current.getBoundingClientRect();
    const x = Math.min(chart.width, Math.max(0, (e.clientX - r.left) / scale));
    const y = Math.min(chart.height, Math.max(0, (e.clientY - r.top) / scale));
    onMove(x, y);
  };
  return (
    <canvas
      ref={canvas}
      className="chart-overview"
      data-testid="chart-overview"
      aria-hidden="true"
      style={{ width: w, height: h }}
      onPointerDown={(e) => {
        if (e.button !== 0) return;
        e.preventDefault();
        e.currentTarget.setPointerCapture?.(e.pointerId);
        moveTo(e);
      }}
      onPointerMove={(e) => {
        if (e.buttons & 1) moveTo(e);
      }}
    />
  );
}

// The small chart, and over it the frame of `part` (the content's pixels at `pitch` a stitch;
// `k` the overview's device pixels a stitch).
function drawFrame(el, ctx, picture, part, pitch, k, ratio) {
  if (el.width !== picture.width) el.width = picture.width;
  if (el.height !== picture.height) el.height = picture.height;
  ctx.drawImage(picture, 0, 0);
  const x = ((part.left - FRAME) / pitch) * k;
  const y = ((part.top - FRAME) / pitch) * k;
  const fw = (part.width / pitch) * k;
  const fh = (part.height / pitch) * k;
  ctx.lineWidth = Math.max(1, Math.round(2 * ratio));
  ctx.strokeStyle = '#000';
  ctx.strokeRect(x, y, fw, fh);
  ctx.strokeStyle = '#38bdf8';
  ctx.lineWidth = Math.max(1, Math.round(ratio));
  ctx.strokeRect(x, y, fw, fh);
}
