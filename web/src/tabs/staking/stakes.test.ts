import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { aprPercent, readStakes, showReward, type RawStake, type StakingReads } from './stakes';

const E18 = 10n ** 18n;
const USER = '0x00000000000000000000000000000000000000aa';

function stake(amount: bigint, lockDays: bigint, apr: bigint): RawStake {
  return { amount, startTime: 1_700_000_000n, lockDays, apr, lastClaim: 1_700_000_500n };
}

describe('staking number rules', () => {
  it.each([
    [1250n, 12.5],
    [800n, 8],
    [4000n, 40],
    [1n, 0.01],
    [0n, 0],
  ])('apr %s shows as %s %%', (apr, expected) => {
    expect(aprPercent(apr)).toBe(expected);
  });

  it.each([
    ['1.0', '1.0000'],
    ['0.0', '0.0000'],
    ['0.00004', '0.0000'],
    ['0.00006', '0.0001'],
    ['12345.678901', '12345.6789'],
    ['0.000000000000000001', '0.0000'],
  ])('reward %s shows as %s', (reward, expected) => {
    expect(showReward(reward)).toBe(expected);
  });
});

describe('readStakes', () => {
  let warn: ReturnType<typeof vi.spyOn>;
  let error: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });
  afterEach(() => vi.restoreAllMocks());

  it('lists positions in contract order, reading every reward at once, a failed one as 0.0', async () => {
    const stakes = [stake(100n * E18, 30n, 800n), stake(15n * E18 / 10n, 365n, 1250n), stake(1n, 90n, 1500n)];
    const started: number[] = [];
    const release: Array<() => void> = [];
    const reads: StakingReads = {
      getStakes: async (user) => (user === USER ? stakes : []),
      pendingReward: (_user, index) => {
        started.push(index);
        return new Promise((resolve, reject) => {
          release[index] = () => (index === 1 ? reject(new Error('reverted')) : resolve(BigInt(index + 1) * E18));
        });
      },
    };

    const loading = readStakes(reads, USER);
    await vi.waitFor(() => expect(started).toEqual([0, 1, 2]));
    // all three were asked before any answered; answer out of order
    release[2]();
    release[1]();
    release[0]();

    const positions = await loading;
    expect(positions.map(({ index, amount, lockDays, apr, pendingReward }) => ({ index, amount, lockDays, apr, pendingReward }))).toEqual([
      { index: 0, amount: '100.0', lockDays: 30, apr: 8, pendingReward: '1.0' },
      { index: 1, amount: '1.5', lockDays: 365, apr: 12.5, pendingReward: '0.0' },
      { index: 2, amount: '0.000000000000000001', lockDays: 90, apr: 15, pendingReward: '3.0' },
    ]);
    expect(typeof positions[0].startTime).toBe('string');
    expect(warn).toHaveBeenCalledWith('Pending reward query failed:', expect.any(Error));
  });

  it('gives an empty list when the positions cannot be read', async () => {
    const reads: StakingReads = {
      getStakes: () => Promise.reject(new Error('connection refused')),
      pendingReward: () => Promise.resolve(0n),
    };
    expect(await readStakes(reads, USER)).toEqual([]);
    expect(error).toHaveBeenCalledWith('Staking fetch failed:', expect.any(Error));
  });

  it('gives an empty list for a user without positions', async () => {
    const pendingReward = vi.fn();
    expect(await readStakes({ getStakes: async () => [], pendingReward }, USER)).toEqual([]);
    expect(pendingReward).not.toHaveBeenCalled();
  });
});
