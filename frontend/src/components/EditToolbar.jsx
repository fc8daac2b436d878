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
  details: 'M6 3h9l4 4v14H6zM15 3v4h4M9 12h7M9 16h7',
};

function Icon({ name }) {
  return (
    <svg className="tool-icon" viewBox="0 0 24 24" aria-hidden="true" focusable="false">
      <path d={ICONS[name]} />
    </svg>
  );
}

// The tools in their groups: what paints and takes squares, then the other kinds of stitch.
const FIRST_KIND = TOOLS.findIndex(({ id }) => id === 'backstitch');
const TOOL_GROUPS = [TOOLS.slice(0, FIRST_KIND), TOOLS.slice(FIRST_KIND)];

// A name of more than one word in two lines as even as its words allow ("Três quartos" over
// "de ponto"), so that every button is as narrow as its name lets it be.
function nameLines(name) {
  const words = name.split(' ');
  if (words.length < 2) return [name];
  let best = null;
  for (let k = 1; k < words.length; k++) {
    const lines = [words.slice(0, k).join(' '), words.slice(k).join(' ')];
    const longest = Math.max(lines[0].length, lines[1].length);
    if (!best || longest < best.longest) best = { lines, longest };
  }
  return best.lines;
}

// The lines are blocks with a space between them, so the button's name reads as one text.
function ToolName({ name }) {
  const [first, second] = nameLines(name);
  return (
    <span className="tool-name">
      <span className="tool-line">{first}</span>
      {second && (
        <>
          {' '}
          <span className="tool-line">{second}</span>
        </>
      )}
    </span>
  );
}

// One button of the bar: its icon over its name, pressed while it is the chosen tool (`on`,
// undefined for a button that is no tool), its keys in `keys` as aria-keyshortcuts has them and
// in `shown` as the tooltip shows them.
function ToolButton({ id, name, tip, keys, shown, on, disabled, tabIndex, onClick }) {
  return (
    <button
      type="button"
      className={on ? 'tool-button tool-button-on' : 'tool-button'}
      aria-pressed={on}
      disabled={disabled}
      data-tool={id}
      tabIndex={tabIndex}
      aria-keyshortcuts={keys || undefined}
      data-tip={shown ? `${tip} (${shown})` : tip}
      onClick={onClick}
    >
      <Icon name={id} />
      <ToolName name={name} />
    </button>
  );
}

// The tool bar above the chart: the tools in their groups, each pressed while chosen, then undo
// and redo and the chart's Details; beside them the chosen thread over what the last edit did
// (told to screen readers as it happens). As a tool bar it is one stop of the Tab key: the arrows,
// Home and End move between its buttons.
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
  const nameOf = (id) => t[`tool${id[0].toUpperCase()}${id.slice(1)}`];
  return (
    <div className="edit-bar">
      <div role="toolbar" aria-label={t.toolsLabel} className="edit-tools" ref={bar} onKeyDown={onKeyDown}>
        {TOOL_GROUPS.map((group) => (
          <div key={group[0].id} className="tool-group">
            {group.map(({ id, key }) => (
              <ToolButton
                key={id}
                id={id}
                name={nameOf(id)}
                tip={t[`${id}Tip`]}
                keys={key.toUpperCase()}
                shown={key.toUpperCase()}
                on={tool === id}
                tabIndex={tabIndex(id)}
                onClick={() => onTool(id)}
              />
            ))}
          </div>
        ))}
        <div className="tool-group">
          {[
            { id: 'undo', can: canUndo, keys: 'Control+Z', shown: 'Ctrl+Z', onClick: onUndo },
            { id: 'redo', can: canRedo, keys: 'Control+Shift+Z Control+Y', shown: 'Ctrl+Shift+Z, Ctrl+Y', onClick: onRedo },
          ].map(({ id, can, keys, shown, onClick }) => (
            <ToolButton
              key={id}
              id={id}
              name={nameOf(id)}
              tip={nameOf(id)}
              keys={keys}
              shown={shown}
              disabled={!can}
              tabIndex={tabIndex(id)}
              onClick={onClick}
            />
          ))}
        </div>
      </div>
      <button type="button" className="tool-button" onClick={onDetails}>
        <Icon name="details" />
        <ToolName name={t.detailsBtn} />
      </button>
      <div className="edit-words">
        <div className="edit-words-lines">
          {/* Both keep their room whatever they say: one line, cut short, the whole in a tooltip. */}
          <span className="chosen-thread" data-testid="chosen-thread" data-tip={chosen ? `${chosen.code} ${chosen.name}` : undefined}>
            {chosen && (
              <>
                <Swatches entry={chosen} />
                <span className="one-line">{`${t.chosenThread} ${chosen.code} ${chosen.name}`}</span>
              </>
            )}
          </span>
          {/* The words sit in the live region itself, so that a screen reader reads them as its own. */}
          <div className="edit-status-room" data-tip={status || undefined}>
            <p role="status" className="edit-status one-line" data-testid="edit-status">
              {status}
            </p>
          </div>
        </div>
      </div>
    </div>
  );
}
