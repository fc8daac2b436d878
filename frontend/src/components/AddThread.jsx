import React, { useEffect, useId, useMemo, useRef, useState } from 'react';
import { searchThreads, withChartNames } from '../chart/threadSearch.js';
import { fillText } from '../texts/texts.js';

// "Add thread": a button by the thread list that opens a search of the whole DMC range. The
// stitcher types a code or part of a name; the arrow keys walk the threads found, Enter (or a
// click) takes one, Escape closes the list and gives the keyboard back to the button. For a
// screen reader the search is a combobox over a listbox of the threads, the one under the arrows
// read as it changes. The button itself stays a button, told as expanded while the search is up
// (a list box popup would make it read as a combo box of its own).
// `range()` resolves with the threads ({ ID, Name, Hex, R, G, B }); `onAdd(thread)` gets the one
// taken. A palette of `entries` entries, `limits.Entries` (the chart's limits) or more, takes no
// new thread: the button waits, its tooltip saying why.
// The search's height at most (styles.css: .add-thread-panel), in CSS pixels.
const PANEL_HEIGHT = 330;

export default function AddThread({ t, range, onAdd, palette, entries, limits }) {
  const full = entries >= (limits?.Entries ?? Infinity);
  const [open, setOpen] = useState(false);
  const [threads, setThreads] = useState(null);
  const [query, setQuery] = useState('');
  const [active, setActive] = useState(0);
  const [below, setBelow] = useState(false);
  const button = useRef(null);
  const panel = useRef(null);
  const list = useRef(null);
  const listId = useId();
  const optionId = (i) => `${listId}-${i}`;

  useEffect(() => {
    if (!open || threads) return undefined;
    let live = true;
    range().then(
      (all) => live && setThreads(all),
      () => live && setOpen(false),
    );
    return () => {
      live = false;
    };
  }, [open, threads, range]);

  const named = useMemo(() => (threads ? withChartNames(threads, palette) : null), [threads, palette]);
  const found = useMemo(() => (named ? searchThreads(named, query) : []), [named, query]);
  const at = Math.min(active, Math.max(0, found.length - 1));

  useEffect(() => {
    list.current?.querySelector('[aria-selected="true"]')?.scrollIntoView?.({ block: 'nearest' });
  }, [at, found]);

  const close = (focusButton) => {
    setOpen(false);
    setQuery('');
    setActive(0);
    if (focusButton) button.current?.focus();
  };
  // The search opens above the button, where the page has room for it; below when the button
  // is near the window's top.
  const openSearch = () => {
    const at = button.current.getBoundingClientRect();
    setBelow(at.top < PANEL_HEIGHT && window.innerHeight - at.bottom > at.top);
    setOpen(true);
  };
  const take = (thread) => {
    close(true);
    onAdd(thread);
  };

  const onKeyDown = (e) => {
    const page = 8;
    const moves = { ArrowDown: at + 1, ArrowUp: at - 1, PageDown: at + page, PageUp: at - page };
    if (e.key in moves) {
      e.preventDefault();
      setActive(Math.max(0, Math.min(found.length - 1, moves[e.key])));
    } else if (e.key === 'Enter') {
      e.preventDefault();
      if (found[at]) take(found[at]);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      close(true);
    }
  };

  // Leaving the search for another control closes it, without pulling the keyboard back.
  const onBlur = (e) => {
    if (!panel.current?.contains(e.relatedTarget)) close(false);
  };

  return (
    <div className="add-thread">
      <button
        type="button"
        ref={button}
        className="btn-secondary add-thread-button"
        aria-expanded={open}
        disabled={full}
        data-tip={full ? fillText(t.addThreadFull, { limit: limits.Entries }) : undefined}
        onClick={() => (open ? close(false) : openSearch())}
      >
        {t.addThread}
      </button>
      {open && (
        <div className={`add-thread-panel${below ? ' add-thread-panel-below' : ''}`} ref={panel} onBlur={onBlur}>
          <input
            type="text"
            className="add-thread-search"
            role="combobox"
            aria-label={t.addThreadSearch}
            placeholder={t.addThreadSearch}
            aria-autocomplete="list"
            aria-expanded="true"
            aria-controls={listId}
            aria-activedescendant={found[at] ? optionId(at) : undefined}
            autoFocus
            value={query}
            onChange={(e) => {
              setQuery(e.target.value);
              setActive(0);
            }}
            onKeyDown={onKeyDown}
          />
          <ul id={listId} ref={list} role="listbox" aria-label={t.addThreadList} className="add-thread-list">
            {found.map((thread, i) => (
              <li
                key={thread.ID}
                id={optionId(i)}
                role="option"
                aria-selected={i === at}
                className={`add-thread-option${i === at ? ' add-thread-option-on' : ''}`}
                onMouseDown={(e) => e.preventDefault()}
                onMouseMove={() => i !== at && setActive(i)}
                onClick={() => take(thread)}
              >
                <span className="chip-swatch" style={{ '--swatch': thread.Hex }} />
                <span className="chip-code">{thread.ID}</span>
                <span className="chip-name">{thread.Name}</span>
              </li>
            ))}
          </ul>
          {threads && found.length === 0 && <p className="add-thread-empty">{t.addThreadNone}</p>}
          {!threads && <p className="add-thread-empty">{t.addThreadLoading}</p>}
        </div>
      )}
    </div>
  );
}
