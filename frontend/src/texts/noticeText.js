import { reasonKey } from './reasons.js';
import { fillText, formatCount } from './texts.js';

// What a notice says. A notice holds text keys and values, not a finished text, so it follows a
// language switch; these put them together in the language of a text table.

// The reason as the native side gave it: a rejection carries its message text.
export function reasonOf(failure) {
  if (failure && typeof failure === 'object' && 'message' in failure) return String(failure.message);
  return String(failure);
}

// The kind of failure the native side gave with it ('NoSpace', ...), or '' for none.
export function codeOf(failure) {
  if (failure && typeof failure === 'object' && 'code' in failure) return String(failure.code ?? '');
  return '';
}

// The last part of a path, as the stitcher saw it in the save dialog.
export const fileName = (path) => path.split('/').filter(Boolean).pop() ?? path;

// The notice's wording in the language of `t`, as { text, detail }: `text` is the sentence the
// stitcher reads, `detail` the engine's exact text under it ('' for none). For a finished save,
// `text` is "Saved" and `name` the file's name, shown apart so that its direction stays its own.
export function noticeWords(t, language, notice) {
  if (notice.kind === 'saved') return { text: t.noticeSaved, name: notice.detail, detail: '' };
  if (notice.key === 'noticeChartTooLarge') {
    const { width, height, limit } = notice.values;
    const size = `${width} × ${formatCount(language, height)}`;
    return { text: fillText(t.noticeChartTooLarge, { size, limit: formatCount(language, limit) }), detail: '' };
  }
  if (!notice.detail) return { text: t[notice.key], detail: '' };
  const sentence = reasonKey(notice.code ?? '');
  return { text: sentence ? `${t[notice.key]}. ${t[sentence]}` : `${t[notice.key]}.`, detail: notice.detail };
}
