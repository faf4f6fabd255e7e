import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { formatAmount, parseAmount } from '../catalogue/amounts';

const SCALE = 10n ** 18n;
const UINT256_MAX = 2n ** 256n - 1n;

// The amount grammar written out independently of the library the page uses:
// optional "-", digits, optional ".", digits, at least one digit; fraction
// digits past the 18th must be zeros and are dropped.
function referenceParse(text: string): bigint | 'rejected' {
  const match = /^(-?)(\d*)(?:\.(\d*))?$/.exec(text);
  if (!match) return 'rejected';
  const [, sign, whole, fraction = ''] = match;
  if (whole.length + fraction.length === 0) return 'rejected';
  if (/[1-9]/.test(fraction.slice(18))) return 'rejected';
  const units = BigInt(whole || '0') * SCALE + BigInt(fraction.slice(0, 18).padEnd(18, '0'));
  return sign ? -units : units;
}

const digits = (maxLength: number) => fc.string({ unit: fc.constantFrom(...'0123456789'), maxLength });

// Texts shaped like typed amounts, including the near misses a user produces.
const amountLikeText = fc.oneof(
  fc.tuple(fc.constantFrom('', '-'), digits(40), fc.constantFrom('', '.'), digits(24)).map((parts) => parts.join('')),
  fc.string({ unit: fc.constantFrom(...'0123456789.-+e x,'), maxLength: 30 }),
);

// Uniform draws over 256 bits almost never land on whole or short amounts,
// the ones people actually hold, so those are drawn on their own.
const units = fc.oneof(
  fc.bigInt({ min: 0n, max: UINT256_MAX }),
  fc.bigInt({ min: 0n, max: 10n ** 20n }),
  fc.bigInt({ min: 0n, max: 10n ** 40n }).map((whole) => whole * SCALE),
  fc
    .tuple(fc.bigInt({ min: 0n, max: 10n ** 12n }), fc.nat(999))
    .map(([whole, milli]) => whole * SCALE + BigInt(milli) * 10n ** 15n),
  fc.bigInt({ min: -UINT256_MAX, max: -1n }),
);

describe('amount text and base units', () => {
  it('parses exactly what the amount grammar accepts, to the same value', () => {
    fc.assert(
      fc.property(amountLikeText, (text) => {
        const expected = referenceParse(text);
        if (expected === 'rejected') expect(() => parseAmount(text), text).toThrow();
        else expect(parseAmount(text), text).toBe(expected);
      }),
      { numRuns: 2000 },
    );
  });

  it('formats any amount in canonical form and parses it back to the same units', () => {
    fc.assert(
      fc.property(units, (value) => {
        const text = formatAmount(value);
        // One integer part without leading zeros, a point, 1 to 18 fraction
        // digits without trailing zeros except a lone "0".
        expect(text).toMatch(/^-?(0|[1-9]\d*)\.(0|\d{0,17}[1-9])$/);
        expect(parseAmount(text)).toBe(value);
      }),
      { numRuns: 2000 },
    );
  });

  it('gives the same text for every way of typing one amount', () => {
    fc.assert(
      fc.property(
        fc.bigInt({ min: 0n, max: 10n ** 30n }),
        fc.bigInt({ min: 0n, max: SCALE - 1n }),
        fc.nat(3),
        fc.nat(4),
        (whole, fraction, leadingZeros, trailingZeros) => {
          const canonical = formatAmount(whole * SCALE + fraction);
          const typed =
            '0'.repeat(leadingZeros) + whole.toString() + '.' + fraction.toString().padStart(18, '0') + '0'.repeat(trailingZeros);
          expect(formatAmount(parseAmount(typed))).toBe(canonical);
        },
      ),
    );
  });
});
