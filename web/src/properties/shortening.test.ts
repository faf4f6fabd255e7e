import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { shortAddress, shortHash } from '../dashboard/format';
import { headerAddress } from '../onboarding/address';
import { shortCreator } from '../tabs/nfts/rights';

// Hexadecimal digits in any case: checksum case from the chain, lower case as
// a user types, upper case from a pasted source.
const hexDigits = (length: number) =>
  fc.string({ unit: fc.constantFrom(...'0123456789abcdefABCDEF'), minLength: length, maxLength: length });

// Each shortened form keeps a fixed head ("0x" included) and tail of a
// full-length value. The values are drawn as head, hidden middle and tail, so
// the expected form is put together from the parts, not cut from the value.
const SHORTENERS = [
  { name: 'history address', shorten: shortAddress, length: 42, head: 6, tail: 4 },
  { name: 'header address', shorten: headerAddress, length: 42, head: 10, tail: 8 },
  { name: 'creator address', shorten: shortCreator, length: 42, head: 8, tail: 8 },
  { name: 'history hash', shorten: shortHash, length: 66, head: 10, tail: 10 },
];

describe.each(SHORTENERS)('$name', ({ shorten, length, head, tail }) => {
  it(`shows the first ${head} and the last ${tail} characters as written`, () => {
    const parts = fc.tuple(hexDigits(head - 2), hexDigits(length - head - tail), hexDigits(tail));
    fc.assert(
      fc.property(parts, ([shownHead, middle, shownTail]) => {
        expect(shorten(`0x${shownHead}${middle}${shownTail}`)).toBe(`0x${shownHead}...${shownTail}`);
      }),
    );
  });
});
