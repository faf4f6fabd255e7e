import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { runInstallProgress } from './progress';

describe('runInstallProgress', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('shows 15 at once, steps every 350 ms up to 95, and ends at 100 after 2200 ms', () => {
    const seen: Array<[number, number]> = [];
    const done = vi.fn();
    const start = Date.now();
    runInstallProgress((percent) => seen.push([Date.now() - start, percent]), done);

    vi.advanceTimersByTime(2199);
    expect(done).not.toHaveBeenCalled();
    expect(seen).toEqual([
      [0, 15],
      [350, 33],
      [700, 51],
      [1050, 69],
      [1400, 87],
      [1750, 95],
      [2100, 95],
    ]);

    vi.advanceTimersByTime(1);
    expect(seen.at(-1)).toEqual([2200, 100]);
    expect(done).toHaveBeenCalledTimes(1);

    // nothing keeps ticking afterwards
    vi.advanceTimersByTime(5000);
    expect(seen).toHaveLength(8);
    expect(vi.getTimerCount()).toBe(0);
  });
});
