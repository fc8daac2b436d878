// What a chart file cannot keep in a text, found as the native side finds it before a save: a
// control character other than tab, line feed and carriage return (U+0000–U+001F, U+007F–U+009F),
// or a non-character (U+FDD0–U+FDEF, and the last two of every plane, U+FFFE and U+FFFF among
// them). The first such character, as { kind: 'control' | 'nonCharacter', code: 'U+001B' }, or
// null when the text can be kept.
export function chartTextFault(text) {
  for (const c of text) {
    const n = c.codePointAt(0);
    const control = (n < 0x20 && n !== 0x09 && n !== 0x0a && n !== 0x0d) || (n >= 0x7f && n <= 0x9f);
    const nonCharacter = (n >= 0xfdd0 && n <= 0xfdef) || (n & 0xfffe) === 0xfffe;
    if (control || nonCharacter) {
      const code = `U+${n.toString(16).toUpperCase().padStart(4, '0')}`;
      return { kind: control ? 'control' : 'nonCharacter', code };
    }
  }
  return null;
}
