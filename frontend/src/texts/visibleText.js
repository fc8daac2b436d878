// A name or an engine text as it may be shown: control and format characters written out as
// \uXXXX. A file name may hold a right-to-left override (U+202E) that turns
// "invoice\u202Egpj.pdf" into what reads "invoicefdp.jpg", or a line break, a bell, a zero-width
// space; shown as their codes, the name reads as it is. (Shown names also sit in an isolating
// element, so what is left of their direction stays inside them.)
const HIDDEN = /[\p{Cc}\p{Cf}]/gu;

export function visibleText(text) {
  return text.replace(HIDDEN, (c) => {
    const code = c.codePointAt(0).toString(16).toUpperCase();
    return code.length <= 4 ? `\\u${code.padStart(4, '0')}` : `\\u{${code}}`;
  });
}
