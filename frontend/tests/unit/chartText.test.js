import { describe, expect, it } from 'vitest';
import { chartTextFault } from '../../src/chart/chartText.js';

// The page finds what the native side refuses, character for character.
describe('a chart’s text', () => {
  it.each([
    ['Rosa\u001b[1m', { kind: 'control', code: 'U+001B' }],
    ['\u0000', { kind: 'control', code: 'U+0000' }],
    ['\u007f', { kind: 'control', code: 'U+007F' }],
    ['next\u0085line', { kind: 'control', code: 'U+0085' }],
    ['\ufffe', { kind: 'nonCharacter', code: 'U+FFFE' }],
    ['\uffff', { kind: 'nonCharacter', code: 'U+FFFF' }],
    ['\ufdd0', { kind: 'nonCharacter', code: 'U+FDD0' }],
    ['\u{1ffff}', { kind: 'nonCharacter', code: 'U+1FFFF' }],
    ['\u{10fffe}', { kind: 'nonCharacter', code: 'U+10FFFE' }],
    ['Rosa\tde\nMaio\r', null],
    ['Jardim de inverno 🌸 \ufffd \ufdcf \ufdf0 \u00a0 \u202e', null],
  ])('%j', (text, fault) => {
    expect(chartTextFault(text)).toEqual(fault);
  });
});
