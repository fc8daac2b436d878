// The engine's failures, put into the stitcher's words. The engine says exactly what went wrong
// ("open /home/ana/foto.jpg: Permission denied", "Premature end of JPEG file"), in the system's
// words and language; a stitcher needs to know what it means for her, so the sentence she reads
// is chosen by the failure's kind (its code), never by its text, and the exact text stays beside
// it for whoever helps her. A code not listed here has no sentence: the notice shows the text
// alone.

// The failure's code as the native side names it -> the text key of the sentence.
const REASONS = {
  NotAChart: 'reasonChartFile',
  NotAPicture: 'reasonNotPicture',
  TooLarge: 'reasonTooLarge',
  NoPermission: 'reasonNoPermission',
  NotFound: 'reasonNoFolder',
  NoSpace: 'reasonDiskFull',
  Busy: 'reasonBusy',
  Damaged: 'reasonDamaged',
};

// The text key of the sentence for a failure of `code`, or '' when there is none.
export function reasonKey(code) {
  return Object.hasOwn(REASONS, code) ? REASONS[code] : '';
}
