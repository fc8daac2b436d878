import React from 'react';
import { createRoot } from 'react-dom/client';
import MainScreen from './components/MainScreen.jsx';
import { languageFor } from './texts/texts.js';
import './styles.css';

// The language follows the web view's preferred language once, at start.
createRoot(document.getElementById('root')).render(
  <MainScreen initialLanguage={languageFor(navigator.language)} />,
);
