import { getAddress } from 'ethers';
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { shortAddress, shortHash } from '../dashboard/format';
import { headerAddress } from '../onboarding/address';
import { shortCreator } from '../tabs/nfts/rights';

const hexDigits = (length: number) =>
  fc.string({ unit: fc.constantFrom(...'0123456789abcdef'), minLength: length, maxLength: length });

// Addresses as the page meets them: checksum case from the chain, lower case
// as a user types them, upper-case hex from a pasted source.
const address = hexDigits(40).chain((hex) =>
  fc.constantFrom(getAddress('0x' + hex), '0x' + hex, '0x' + hex.toUpperCase()),
);
const hash = hexDigits(64).map((hex) => '0x' + hex);

// Each shortened form keeps a fixed number of leading characters ("0x"
// included) and of trailing digits of a full-length value.
const SHORTENERS = [
  { name: 'history address', shorten: shortAddress, values: address, head: 6, tail: 4 },
  { name: 'header address', shorten: headerAddress, values: address, head: 10, tail: 8 },
  { name: 'creator address', shorten: shortCreator, values: address, head: 8, tail: 8 },
  { name: 'history hash', shorten: shortHash, values: hash, head: 10, tail: 10 },
];

describe.each(SHORTENERS)('$name', ({ shorten, values, head, tail }) => {
  it(`keeps the first ${head} and the last ${tail} characters as written`, () => {
    fc.assert(
      fc.property(values, (value) => {
        expect(shorten(value)).toBe(`${value.slice(0, head)}...${value.slice(-tail)}`);
      }),
    );
  });
});
