// The only module that talks to the native side. Each call returns a promise that resolves
// with the JSON-decoded result or rejects with { message, code }: the host's message text,
// unchanged, and the kind of failure the host gives for it ('NotFound', 'NoSpace', ... or ''),
// which the page's words are chosen by. A missing bridge (the page opened outside the program)
// becomes a rejection, never a thrown error.

const app = () => {
  const host = window.tramelia;
  if (!host || !host.App) throw 'bridge: window.tramelia is not available';
  return host.App;
};

const codeOf = (message) => {
  try {
    return String(window.tramelia?.errorCode?.(message) ?? '');
  } catch {
    return '';
  }
};

const failure = (reason) => {
  const message = reason && typeof reason === 'object' && 'message' in reason ? String(reason.message) : String(reason);
  return { message, code: codeOf(message) };
};

// Wraps a call so that its rejection carries the code beside the text.
const call =
  (method) =>
  async (...args) => {
    try {
      return await app()[method](...args);
    } catch (reason) {
      throw failure(reason);
    }
  };

// The conversion choices the native side takes with the *With operations. These are the
// choices of the plain operations: the 40 basic threads, matched by RGB distance, no clean-up.
export const BASIC_OPTIONS = Object.freeze({ threads: 'basic', match: 'rgb', cleanup: false });

// Resolves with the chosen path, or '' when the stitcher cancelled the dialog.
export const pickFile = async () => call('PickFile')();

// Resolves with the picture at `path` as a data URL.
export const getImageBase64 = async (path) => call('GetImageBase64')(path);

// Resolves with the chart {width, height, pixels, dmcList}, converted with `options`.
export const processImageWith = async (path, width, colorLimit, options = BASIC_OPTIONS) =>
  call('ProcessImageWith')(path, width, colorLimit, options);

// Resolves with the saved file's path, or '' when the stitcher cancelled the save dialog.
export const saveImageWith = async (path, width, colorLimit, cellSize, options = BASIC_OPTIONS) =>
  call('SaveImageWith')(path, width, colorLimit, cellSize, options);

// Resolves with the saved PDF's path, or '' when the stitcher cancelled the save dialog.
// paper: 'a4', 'a3', 'letter' or 'system'; style: 'color' or 'bw'.
export const savePatternWith = async (path, width, colorLimit, paper, style, options = BASIC_OPTIONS) =>
  call('SavePatternWith')(path, width, colorLimit, paper, style, options);

// The chart document: the chart as the page holds it, edits and sends back to save, so every
// save writes the chart on screen. { Width, Height, Title, Designer, Copyright, Origin, Palette,
// Cells (palette indices row by row, -1 for no stitch), Kept }.

// Resolves with the document of the photo's chart, made with `options`.
export const processChart = async (path, width, colorLimit, options = BASIC_OPTIONS) =>
  call('ProcessChart')(path, width, colorLimit, options);

// Resolves with the document of the chart file chosen in a dialog, or null when cancelled.
export const openChart = async () => call('OpenChart')();
// Resolves with { Path, Document } of the chart file chosen in a dialog, or null when cancelled.
// A picture chosen instead rejects with the reader's reason and the code PictureNotChart.
export const openChartFile = async () => call('OpenChartFile')();
// Once: the file the program was started with: null, { Photo: path } or { Chart: { Path,
// Document } }; a chart file that cannot be read rejects with its reason.
export const startFile = async () => call('StartFile')();

// Each resolves with the saved file's path, or '' when the stitcher cancelled the save dialog.
export const saveChart = async (document) => call('SaveChart')(document);
// Save: writes `path` again without a dialog when it is the chart file the chart was opened from
// or last saved to; asks as saveChart does otherwise ('' for a chart without a file yet).
export const saveChartFile = async (document, path) => call('SaveChartFile')(document, path);
// Save As: always asks, offering `path`'s name in its folder.
export const saveChartAs = async (document, path) => call('SaveChartAs')(document, path);
export const saveChartImage = async (document, cellSize) => call('SaveChartImage')(document, cellSize);
// paper: 'a4', 'a3', 'letter' or 'system'; style: 'color' or 'bw'; lang: 'en' or 'pt'.
export const saveChartPattern = async (document, paper, style, lang) =>
  call('SaveChartPattern')(document, paper, style, lang);

// Resolves with every thread of a range ('basic' or 'full'), each { ID, Name, Hex, R, G, B }.
export const threadRange = async (name) => call('ThreadRange')(name);

// Resolves with the limits every chart is held to, the chart file's: { Side, Entries, Elements,
// TextBytes, KeptSections, ColorLimit, FileBytes } (chart/chartLimit.js).
export const chartLimits = async () => call('ChartLimits')();

// Opens a web address in the system browser; nothing comes back and nothing is awaited.
export function openURL(address) {
  try {
    window.tramelia.openURL(address);
  } catch (err) {
    console.error(err);
  }
}
