// The window's close question: the page tells the native side whether the chart on screen has
// unsaved edits, and the native side asks before the window closes while it has. A missing
// bridge (the page opened outside the program) is written to the console, never thrown.

// The event the window sends the page when the stitcher answers Save to its close question.
export const SAVE_BEFORE_CLOSE = 'tramelia-save-before-close';

const call = async (name, ...args) => {
  const host = window.tramelia;
  if (!host || !host.App) throw 'bridge: window.tramelia is not available';
  return host.App[name](...args);
};

// lang: 'en' or 'pt', the question's language.
export const setEditState = (unsaved, lang) => call('SetEditState', { Unsaved: unsaved, Lang: lang });

// Closes the window without asking.
export const closeWindow = () => call('CloseWindow');

// Closes the window as its close button does: asking first while edits are unsaved.
export const requestClose = () => call('RequestClose');
