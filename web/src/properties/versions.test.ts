import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { compareVersions } from '../update/versions';

// Release numbers as lists of parts, ordered part by part with missing parts
// counting as 0: the ordering the update check must agree with.
function referenceOrder(a: readonly number[], b: readonly number[]): number {
  for (let i = 0; i < Math.max(a.length, b.length); i += 1) {
    const x = a[i] ?? 0;
    const y = b[i] ?? 0;
    if (x !== y) return x > y ? 1 : -1;
  }
  return 0;
}

const part = fc.oneof(fc.nat(20), fc.nat(), fc.maxSafeNat());
const parts = fc.array(part, { minLength: 1, maxLength: 5 });
// Suffixes that manifest hosts attach to a part and that count for nothing.
const suffix = fc.constantFrom('', '', '-beta', 'rc1', '-rc', ' ', '+build');

// Writes the parts the way a manifest might: maybe a "v", maybe surrounding
// spaces, maybe a suffix on the last part, maybe extra ".0" parts.
const written = (values: number[]) =>
  fc
    .tuple(fc.constantFrom('', 'v'), fc.constantFrom('', ' ', '\t'), suffix, fc.nat(2))
    .map(([v, space, tail, zeros]) => v + space + [...values, ...Array(zeros).fill(0)].join('.') + tail + space);

const anyText = fc.oneof(fc.string({ maxLength: 12 }), fc.string({ unit: fc.constantFrom(...'v0123456789.- ab+'), maxLength: 12 }));

describe('compareVersions', () => {
  it('agrees with the part-by-part ordering however the numbers are written', () => {
    fc.assert(
      fc.property(
        parts.chain((a) => fc.tuple(fc.constant(a), written(a))),
        parts.chain((b) => fc.tuple(fc.constant(b), written(b))),
        ([a, aText], [b, bText]) => {
          expect(compareVersions(aText, bText)).toBe(referenceOrder(a, b));
        },
      ),
      { numRuns: 2000 },
    );
  });

  it('is antisymmetric and reflexive on any texts, and answers only 1, -1 or 0', () => {
    fc.assert(
      fc.property(anyText, anyText, (a, b) => {
        const forward = compareVersions(a, b);
        expect([1, -1, 0]).toContain(forward);
        expect(forward + compareVersions(b, a)).toBe(0);
        expect(compareVersions(a, a)).toBe(0);
      }),
      { numRuns: 2000 },
    );
  });

  it('orders any three texts consistently', () => {
    fc.assert(
      fc.property(anyText, anyText, anyText, (a, b, c) => {
        if (compareVersions(a, b) >= 0 && compareVersions(b, c) >= 0) {
          expect(compareVersions(a, c)).toBeGreaterThanOrEqual(0);
        }
      }),
      { numRuns: 2000 },
    );
  });
});
