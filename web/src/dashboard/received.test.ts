import { describe, expect, it } from 'vitest';
import { logPages } from './received';

describe('received transfers: block pages', () => {
  it.each([
    ['a young chain: one page from the start block', 120, { fromBlock: 0, pageBlocks: 5000, maxPages: 4 }, [[0, 120]]],
    ['the start block bounds the range', 12000, { fromBlock: 9000, pageBlocks: 5000, maxPages: 4 }, [[9000, 12000]]],
    [
      'newest page first, the oldest cut at the start block',
      12000,
      { fromBlock: 1000, pageBlocks: 5000, maxPages: 4 },
      [
        [7001, 12000],
        [2001, 7000],
        [1000, 2000],
      ],
    ],
    [
      'a long chain: at most maxPages pages back from the latest block',
      1_000_000,
      { fromBlock: 0, pageBlocks: 5000, maxPages: 2 },
      [
        [995_001, 1_000_000],
        [990_001, 995_000],
      ],
    ],
    ['a start block beyond the latest block reads nothing', 10, { fromBlock: 50, pageBlocks: 5000, maxPages: 4 }, []],
    ['the genesis block alone', 0, { fromBlock: 0, pageBlocks: 5000, maxPages: 4 }, [[0, 0]]],
  ])('%s', (_name, latest, options, pages) => {
    expect(logPages(latest, options)).toEqual(pages);
  });
});
