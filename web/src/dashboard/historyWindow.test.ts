import { describe, expect, it } from 'vitest';
import { rowWindow } from './historyWindow';

const ROW = 36;
const at = (count: number, scrollTop: number, viewHeight = 10 * ROW) =>
  rowWindow({ count, rowHeight: ROW, scrollTop, viewHeight, overscan: 2 });

describe('history row window', () => {
  it.each([
    { name: 'empty history', count: 0, scrollTop: 0, first: 0, end: 0 },
    { name: 'fewer rows than the view', count: 3, scrollTop: 0, first: 0, end: 3 },
    { name: 'top of a long history', count: 20_000, scrollTop: 0, first: 0, end: 12 },
    { name: 'part-way, between two rows', count: 20_000, scrollTop: 100 * ROW + 5, first: 98, end: 113 },
    { name: 'scrolled to the very end', count: 20_000, scrollTop: 19_990 * ROW, first: 19_988, end: 20_000 },
    { name: 'scroll position past the end (content shrank)', count: 50, scrollTop: 9_999 * ROW, first: 48, end: 50 },
    { name: 'elastic overscroll above the top', count: 50, scrollTop: -40, first: 0, end: 12 },
  ])('$name: rows $first to $end', ({ count, scrollTop, first, end }) => {
    const window = at(count, scrollTop);
    expect([window.first, window.end]).toEqual([first, end]);
    // the spacers and the rows drawn always add up to the whole history
    expect(window.spaceBefore + (window.end - window.first) * ROW + window.spaceAfter).toBe(count * ROW);
  });

  it('draws every row of the view, whatever the view height', () => {
    for (const viewHeight of [0, 1, ROW - 1, ROW, 7 * ROW + 13]) {
      for (const scrollTop of [0, 17, ROW, 400 * ROW + 35]) {
        const { first, end } = at(1_000, scrollTop, viewHeight);
        expect(first).toBeLessThanOrEqual(Math.floor(scrollTop / ROW));
        expect(end).toBeGreaterThanOrEqual(Math.min(1_000, Math.ceil((scrollTop + viewHeight) / ROW)));
      }
    }
  });
});
