// The engine's failure texts, put into the stitcher's words. The engine says exactly what went
// wrong ("open /home/ana/foto.jpg: Permission denied", "Premature end of JPEG file"); a
// stitcher needs to know what it means for her, and the exact text stays beside it for whoever
// helps her. A reason not listed here has no sentence: the notice shows the text alone.

// A file operation's failure: "<operation> <path>: <system reason>". Its path may hold any
// word, so only its end says what happened.
const FILE_OPERATION = /^(open|read|write|create|rename|close|chmod|stat|opendir) /;

// [text key, test], tried in order: the first that matches gives the sentence.
const REASONS = [
  ['reasonChartFile', (r) => r.startsWith('chart: ')],
  ['reasonNotPicture', (r) => /^image: unknown format$|^not a PNG or JPEG picture$/i.test(r)],
  [
    'reasonTooLarge',
    (r) =>
      /^image: (picture too large|raster too large|JPEG is too costly|JPEG has too many scans|the chart would have more than|out of memory|not enough memory)/.test(r) ||
      /^read .*: larger than the \d+ MB a picture may have$/.test(r) ||
      /^jpeg: (image is too large|not enough memory)/.test(r),
  ],
  ['reasonNoPermission', (r) => /: (Permission denied|Operation not permitted)$/.test(r)],
  ['reasonNoFolder', (r) => /: (No such file or directory|Not a directory)$/.test(r)],
  ['reasonDiskFull', (r) => /: (No space left on device|Disk quota exceeded)$/.test(r)],
  ['reasonBusy', (r) => /: (Device or resource busy|Text file busy)$/.test(r) || r === 'image: the picture changed while read'],
  // What the decoders say of a damaged file: the engine's own texts about missing or surplus
  // data, and libpng's and libjpeg's messages, which name the format or the part that broke.
  [
    'reasonDamaged',
    (r) =>
      !FILE_OPERATION.test(r) &&
      (/^image: (PNG has no image data|JPEG has no image data|PNG image data not found|the file holds far more data|picture has no pixels|bad raster size|the picture has no width)/.test(r) ||
        (!r.startsWith('image: ') &&
          /JPEG|PNG|IHDR|IDAT|IEND|PLTE|CRC error|Huffman|image data|adaptive filter|marker|zlib|invalid (distance|code|block|stored)|incorrect (header|data) check/.test(
            r,
          ))),
  ],
];

// The text key of the sentence for the engine's `reason`, or '' when there is none.
export function reasonKey(reason) {
  const found = REASONS.find(([, matches]) => matches(reason));
  return found ? found[0] : '';
}
