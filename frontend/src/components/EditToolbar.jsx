import React, { useRef, useState } from 'react';
import { TOOLS } from '../hooks/useChartEdits.js';
import { Swatches } from './PaletteCard.jsx';

// Small line drawings, one per tool, in the text's colour.
const ICONS = {
  pencil: 'M4 20l1-5L16 4l4 4L9 19zM14 6l4 4',
  fill: 'M5 11l7-7 7 7-7 7zM19 15c1 2 2 3 2 4a2 2 0 0 1-4 0c0-1 1-2 2-4z',
  replace: 'M4 8h12l-3-3M20 16H8l3 3',
  eraser: 'M8 20l-4-4L14 6l6 6-8 8zM4 20h16',
  eraseArea: 'M3 3h7v7H3zM14 14h7v7h-7zM14 3l7 7M21 3l-7 7',
  pick: 'M14 4l6 6-3 3-6-6zM11 7l-7 7v4h4l7-7',
  backstitch: 'M3 19l4-5M9 12l3-4M14 6l2-2M17 20l4-4',
  half: 'M4 4h16v16H4zM4 20L20 4',
  quarter: 'M4 4h16v16H4zM4 20l8-8',
  threeQuarter: 'M4 4h16v16H4zM4 20L20 4M4 4l8 8',
  knot: 'M9 12a3 3 0 1 0 6 0a3 3 0 1 0-6 0M12 9V4M12 4l2 2',
  bead: 'M6 12a6 6 0 1 0 12 0a6 6 0 1 0-12 0M10 12a2 2 0 1 0 4 0a2 2 0 1 0-4 0',
  undo: 'M9 14L4 9l5-5M4 9h10a6 6 0 0 1 0 12h-3',
  redo: 'M15 14l5-5-5-5M20 9H10a6 6 0 0 0 0 12h3',
};

function Icon({ name }) {
  return (
    <svg className="tool-icon" viewBox="0 0 24 24" aria-hidden="true" focusable="false">
      <path d={ICONS[name]} />
    </svg>
  );
}

// The tool bar above the chart: the tools, each pressed while chosen, then undo and redo, the
// chosen thread, the chart's Details, and what the last edit did (told to screen readers as it happens). As a tool
// bar it is one stop of the Tab key: the arrows, Home and End move between its buttons.
export default function EditToolbar({ t, tool, onTool, canUndo, canRedo, onUndo, onRedo, chosen, status, onDetails }) {
  const bar = useRef(null);
  const [stop, setStop] = useState(null); // the button that takes Tab, once she has moved in it
  const buttons = () => [...bar.current.querySelectorAll('button:not(:disabled)')];
  const onKeyDown = (e) => {
    const list = buttons();
    const at = list.indexOf(document.activeElement);
    if (at < 0) return;
    const to = { ArrowLeft: at - 1, ArrowRight: at + 1, Home: 0, End: list.length - 1 }[e.key];
    if (to === undefined) return;
    e.preventDefault();
    const next = list[(to + list.length) % list.length];
    setStop(next.dataset.tool);
    next.focus();
  };
  const usable = (id) => (id !== 'undo' || canUndo) && (id !== 'redo' || canRedo);
  const current = stop && usable(stop) ? stop : tool;
  const tabIndex = (id) => (id === current ? 0 : -1);
  return (
    <div className="edit-bar">
      <div role="toolbar" aria-label={t.toolsLabel} className="edit-tools" ref={bar} onKeyDown={onKeyDown}>
        {TOOLS.map(({ id, key }) => (
          <button
            key={id}
            type="button"
            className={`tool-button${tool === id ? ' tool-button-on' : ''}`}
            aria-pressed={tool === id}
            data-tool={id}
            tabIndex={tabIndex(id)}
            aria-keyshortcuts={key ? key.toUpperCase() : undefined}
            title={key ? `${t[`${id}Tip`]} (${key.toUpperCase()})` : t[`${id}Tip`]}
            onClick={() => onTool(id)}
          >
            <Icon name={id} />
            <span>{t[`tool${id[0].toUpperCase()}${id.slice(1)}`]}</span>
          </button>
        ))}
        <span className="tool-gap" />
        <button
          type="button"
          className="tool-button"
          disabled={!canUndo}
          data-tool="undo"
          tabIndex={tabIndex('undo')}
          aria-keyshortcuts="Control+Z"
          title={`${t.toolUndo} (Ctrl+Z)`}
          onClick={onUndo}
        >
          <Icon name="undo" />
          <span>{t.toolUndo}</span>
        </button>
        <button
          type="button"
          className="tool-button"
          disabled={!canRedo}
          data-tool="redo"
          tabIndex={tabIndex('redo')}
          aria-keyshortcuts="Control+Shift+Z Control+Y"
          title={`${t.toolRedo} (Ctrl+Shift+Z, Ctrl+Y)`}
          onClick={onRedo}
        >
          <Icon name="redo" />
          <span>{t.toolRedo}</span>
        </button>
      </div>
      <button type="button" className="tool-button" onClick={onDetails}>
        {t.detailsBtn}
      </button>
      {chosen && (
        <span className="chosen-thread" data-testid="chosen-thread">
          <Swatches entry={chosen} />
          {`${t.chosenThread} ${chosen.code} ${chosen.name}`}
        </span>
      )}
      <p role="status" className="edit-status" data-testid="edit-status">
        {status}
      </p>
    </div>
  );
}
