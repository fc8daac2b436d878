import React from 'react';
import { createRoot } from 'react-dom/client';
import { chartLimits } from './bridge/bridge.js';
import MainScreen from './components/MainScreen.jsx';
import { languageFor } from './texts/texts.js';
import './styles.css';

// The language follows the web view's preferred language once, at start. The chart's limits
// are asked for first, so that no chart reaches the screen before they are known; a page
// without them (its native side cannot tell them) leaves the refusals to the native side.
const start = (limits) =>
  createRoot(document.getElementById('root')).render(
    <MainScreen initialLanguage={languageFor(navigator.language)} limits={limits} />,
  );
chartLimits().then(start, (err) => {
  console.error(err);
  start(null);
});
