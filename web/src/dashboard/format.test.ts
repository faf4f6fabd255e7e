import { describe, expect, it } from 'vitest';
import { cachedAmount, historyTime, shortAddress, shortHash } from './format';

const HASH = '0x' + '0123456789abcdef'.repeat(4);

describe('history cells', () => {
  it.each([
    [shortHash, HASH, '0x01234567...6789abcdef'],
    [shortHash, '0xabc', '0xabc...'],
    [shortAddress, '0x9858EfFD232B4033E47d90003D41EC34EcaEda94', '0x9858...da94'],
    [shortAddress, '0x9858effd232b4033e47d90003d41ec34ecaeda94', '0x9858...da94'],
  ])('%o(%s) = %s', (shorten, text, shown) => {
    expect(shorten(text)).toBe(shown);
  });

  it('writes the time in the given locale and zone, from seconds', () => {
    expect(historyTime(1700000000, 'en-US', 'UTC')).toBe('11/14/2023, 10:13:20 PM');
  });

  // The shared formatter must write exactly what Date's own locale text does.
  it.each([
    [undefined, undefined],
    ['zh-CN', 'Asia/Shanghai'],
    ['de-DE', 'Europe/Berlin'],
    ['en-US', 'America/New_York'],
  ])('writes what toLocaleString writes in %s, %s', (locale, timeZone) => {
    for (const seconds of [0, 1_700_000_000, 1_734_367_486]) {
      const expected = new Date(seconds * 1000).toLocaleString(locale, timeZone ? { timeZone } : undefined);
      expect(historyTime(seconds, locale, timeZone)).toBe(expected);
    }
  });

  it.each([
    ['1.5', 'token', '1.5 KVL(Token)'],
    ['0.25', 'native', '0.25 KVL(Native)'],
  ] as const)('%s %s -> %s', (amount, asset, text) => {
    expect(cachedAmount(amount, asset)).toBe(text);
  });
});
