// What a notice says. A notice holds a text key and the detail, not a finished text, so it
// follows a language switch; these put the two together in the language of a text table.

// The reason as the native side gave it: a rejection carries its message text.
export function reasonOf(failure) {
  if (failure && typeof failure === 'object' && 'message' in failure) return String(failure.message);
  return String(failure);
}

// The last part of a path, as the stitcher saw it in the save dialog.
export const fileName = (path) => path.split('/').filter(Boolean).pop() ?? path;

// The notice's text in the language of `t`.
export function noticeText(t, notice) {
  if (notice.kind === 'saved') return `${t.noticeSaved} ${notice.detail}`;
  return `${t[notice.key]}: ${notice.detail}`;
}
