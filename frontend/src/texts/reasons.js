// The engine's failure texts, put into the stitcher's words. The engine says exactly what went
// wrong ("open /home/ana/foto.jpg: Permission denied", "Premature end of JPEG file"); a
// stitcher needs to know what it means for her, and the exact text stays beside it for whoever
// helps her. A reason not listed here has no sentence: the notice shows the text alone.

// A file operation's failure: "<operation> <path>: <system reason>". Its path may hold any
// word, so only its end says what happened.
const FILE_OPERATION = /^(open|read|write|create|rename|close|chmod|stat|opendir) /;

const TOO_LARGE = [
  /^image: (picture too large|raster too large|JPEG is too costly|JPEG has too many scans)/,
  /^image: (the chart would have more than|out of memory|not enough memory)/,
  /^read .*: larger than the \d+ MB a picture may have$/,
  /^jpeg: (image is too large|not enough memory)/,
];

// The engine's own words for a file that ends early or holds what no picture holds.
const DAMAGED_ENGINE = [
  /^image: (PNG|JPEG) has no image data/,
  /^image: (PNG image data not found|the file holds far more data|picture has no pixels)/,
  /^image: (bad raster size|the picture has no width)/,
];
// libpng's and libjpeg's messages name the format or the part of the file that broke.
const DAMAGED_DECODER =
  /JPEG|PNG|IHDR|IDAT|IEND|PLTE|CRC error|Huffman|image data|adaptive filter|marker|zlib|invalid (distance|code|block|stored)|incorrect (header|data) check/;

const any = (patterns, r) => patterns.some((p) => p.test(r));

// [text key, test], tried in order: the first that matches gives the sentence.
const REASONS = [
  ['reasonChartFile', (r) => r.startsWith('chart: ')],
  ['reasonNotPicture', (r) => /^image: unknown format$|^not a PNG or JPEG picture$/i.test(r)],
  ['reasonTooLarge', (r) => any(TOO_LARGE, r)],
  ['reasonNoPermission', (r) => /: (Permission denied|Operation not permitted)$/.test(r)],
  ['reasonNoFolder', (r) => /: (No such file or directory|Not a directory)$/.test(r)],
  ['reasonDiskFull', (r) => /: (No space left on device|Disk quota exceeded)$/.test(r)],
  ['reasonBusy', (r) => /: (Device or resource busy|Text file busy)$|^image: the picture changed while read$/.test(r)],
  [
    'reasonDamaged',
    (r) => !FILE_OPERATION.test(r) && (any(DAMAGED_ENGINE, r) || (!r.startsWith('image: ') && DAMAGED_DECODER.test(r))),
  ],
];

// The text key of the sentence for the engine's `reason`, or '' when there is none.
export function reasonKey(reason) {
  const found = REASONS.find(([, matches]) => matches(reason));
  return found ? found[0] : '';
}
