import { describe, expect, it, vi } from 'vitest';
import { guardReplace, type GuardOutcome } from './replaceGuard';

describe('guardReplace, before a keystore is written', () => {
  it.each<[string, boolean, (() => Promise<boolean>) | null, boolean, GuardOutcome, boolean]>([
    // name, start-up query failed, second query, user confirms, outcome, answered
    ['start-up query answered', false, null, false, 'proceed', false],
    ['second query finds a wallet', true, async () => true, false, 'wallet-found', true],
    ['second query finds none', true, async () => false, false, 'proceed', true],
    ['second query fails, user goes on', true, () => Promise.reject('host busy'), true, 'proceed', false],
    ['second query fails, user stops', true, () => Promise.reject('host busy'), false, 'cancelled', false],
  ])('%s', async (_name, checkFailed, query, confirms, outcome, answered) => {
    const checkWalletExists = vi.fn(query ?? (async () => false));
    const answer = vi.fn();
    const confirmReplace = vi.fn(() => confirms);
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(await guardReplace({ checkFailed, checkWalletExists, answered: answer, confirmReplace })).toBe(outcome);
    error.mockRestore();
    expect(checkWalletExists).toHaveBeenCalledTimes(checkFailed ? 1 : 0);
    expect(answer).toHaveBeenCalledTimes(answered ? 1 : 0);
    expect(confirmReplace).toHaveBeenCalledTimes(query && !answered && checkFailed ? 1 : 0);
  });
});
