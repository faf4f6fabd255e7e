import { describe, expect, it } from 'vitest';
import { formatAmount, parseAmount, showNumber } from './amounts';

const E18 = 10n ** 18n;

describe('parseAmount', () => {
  it.each([
    ['1.5', 15n * 10n ** 17n],
    ['0', 0n],
    ['2', 2n * E18],
    ['.5', 5n * 10n ** 17n],
    ['1.', E18],
    ['0.000000000000000001', 1n],
    ['1.000000000000000000000', E18], // zeros past the 18th digit are dropped
    ['-1', -E18], // parses; refused later as a uint256
    ['007', 7n * E18],
  ])('%s -> %s units', (text, units) => {
    expect(parseAmount(text)).toBe(units);
  });

  it.each([
    ['1e5'],
    [''],
    ['.'],
    ['-'],
    [' 1'],
    ['1,5'],
    ['0x10'],
    ['1.2.3'],
    ['+1'],
    ['1.0000000000000000001'], // non-zero 19th fraction digit
  ])('rejects %j', (text) => {
    expect(() => parseAmount(text)).toThrow();
  });
});

describe('formatAmount', () => {
  it.each([
    [0n, '0.0'],
    [15n * 10n ** 17n, '1.5'],
    [2n * E18, '2.0'],
    [1n, '0.000000000000000001'],
    [123456789n * E18 + 1n, '123456789.000000000000000001'],
  ])('%s units -> %s', (units, text) => {
    expect(formatAmount(units)).toBe(text);
  });

  it('round-trips what it formats', () => {
    for (const units of [0n, 1n, 10n ** 17n, 999999999999999999n, 2n ** 200n]) {
      expect(parseAmount(formatAmount(units))).toBe(units);
    }
  });
});

describe('showNumber', () => {
  it.each([
    ['1234.5678', '1,234.568'],
    ['0.0', '0'],
    ['0.0001', '0'],
    ['0.0005', '0.001'],
    ['1.5', '1.5'],
    ['2.0', '2'],
    ['1000000.0', '1,000,000'],
  ])('%s shows as %s in an English locale', (text, shown) => {
    expect(showNumber(text, 'en-US')).toBe(shown);
  });

  it('follows the locale it is given, not the page language', () => {
    expect(showNumber('1234.5678', 'de-DE')).toBe('1.234,568');
  });
});
