import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { latestOnly } from './latestOnly';
import type { Outcome } from './latestOnly';

// A check whose runs the test settles by hand, recording what started and
// which signals were aborted.
function manualChecks() {
  const runs: { input: string; signal: AbortSignal; settle: (value: string) => void; fail: (error: unknown) => void }[] = [];
  const outcomes: [string, Outcome<string>][] = [];
  const checks = latestOnly<string, string>({
    delayMs: 400,
    run: (input, signal) =>
      new Promise<string>((resolve, reject) => runs.push({ input, signal, settle: resolve, fail: reject })),
    onOutcome: (input, outcome) => outcomes.push([input, outcome]),
  });
  return { checks, runs, outcomes };
}

describe('latestOnly', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('waits for typing to pause and checks only the last input', async () => {
    const { checks, runs, outcomes } = manualChecks();
    checks.request('0x1');
    await vi.advanceTimersByTimeAsync(300);
    checks.request('0x12');
    await vi.advanceTimersByTimeAsync(399);
    expect(runs).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(runs.map((r) => r.input)).toEqual(['0x12']);
    runs[0].settle('fee');
    await vi.runAllTimersAsync();
    expect(outcomes).toEqual([['0x12', { ok: true, value: 'fee' }]]);
  });

  it('aborts the check in flight on a change, drops its outcome and starts the next only once it settled', async () => {
    const { checks, runs, outcomes } = manualChecks();
    checks.request('a');
    await vi.advanceTimersByTimeAsync(400);
    checks.request('b');
    expect(runs[0].signal.aborted).toBe(true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(runs.map((r) => r.input)).toEqual(['a']); // one at a time
    runs[0].settle('stale');
    await vi.advanceTimersByTimeAsync(0);
    expect(runs.map((r) => r.input)).toEqual(['a', 'b']);
    runs[1].fail(new Error('reverted'));
    await vi.advanceTimersByTimeAsync(0);
    expect(outcomes).toEqual([['b', { ok: false, error: new Error('reverted') }]]);
  });

  it('cancel() drops a waiting request and the check in flight', async () => {
    const { checks, runs, outcomes } = manualChecks();
    checks.request('a');
    await vi.advanceTimersByTimeAsync(400);
    checks.request('b');
    checks.cancel();
    runs[0].settle('stale');
    await vi.runAllTimersAsync();
    expect(runs.map((r) => r.input)).toEqual(['a']);
    expect(runs[0].signal.aborted).toBe(true);
    expect(outcomes).toEqual([]);
  });
});
