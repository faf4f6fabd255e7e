import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { IDS_PER_ROUND, isOpenForVoting, readProposals, statusLabel, type GovernanceReads, type RawProposal } from './proposals';

describe('proposal status', () => {
  it.each([
    [0, '进行中', 'Active', 'online', true],
    [1, '已通过', 'Passed', 'neon', false],
    [2, '已结束', 'Ended', 'neon', false],
    [3, '已执行', 'Executed', 'neon', false],
    [4, '已结束', 'Ended', 'neon', false],
    [255, '已结束', 'Ended', 'neon', false],
  ])('status %d reads %s / %s in a %s pill; votes offered: %s', (status, zh, en, pill, votes) => {
    expect(statusLabel(status)).toEqual({ zh, en, pill });
    expect(isOpenForVoting(status)).toBe(votes);
  });
});

function proposal(id: bigint, overrides: Partial<RawProposal> = {}): RawProposal {
  return {
    id,
    proposer: '0x00000000000000000000000000000000000000bb',
    title: `title ${id}`,
    description: `about ${id}`,
    startTime: 1_700_000_000n,
    endTime: 1_700_600_000n,
    forVotes: 0n,
    againstVotes: 0n,
    executed: false,
    canceled: false,
    status: 0n,
    quadraticVoting: false,
    ...overrides,
  };
}

// A governance contract stand-in that records the ids of each list read.
function governance(count: bigint | Error, unreadable: bigint[] = []) {
  const asked: bigint[][] = [];
  const reads: GovernanceReads = {
    proposalCount: async () => {
      if (count instanceof Error) throw count;
      return count;
    },
    proposalsEach: async (ids) => {
      asked.push([...ids]);
      return ids.map((id) =>
        unreadable.includes(id)
          ? { ok: false as const, error: new Error(`proposal ${id} reverted`) }
          : { ok: true as const, value: proposal(id, { status: id === 3n ? 3 : 0n, forVotes: id * 10n ** 18n, quadraticVoting: id === 1n }) },
      );
    },
  };
  return { reads, asked };
}

describe('readProposals', () => {
  beforeEach(() => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });
  afterEach(() => vi.restoreAllMocks());

  it('reads ids 1 to the count in order and leaves out an unreadable one', async () => {
    const fake = governance(3n, [2n]);
    const list = await readProposals(fake.reads);
    expect(list.map((p) => [p.id, p.title, p.status, p.forVotes, p.quadraticVoting])).toEqual([
      [1, 'title 1', 0, '1.0', true],
      [3, 'title 3', 3, '3.0', false],
    ]);
    expect(fake.asked).toEqual([[1n, 2n, 3n]]);
    expect(console.warn).toHaveBeenCalledWith('Proposal query failed for ID:', 2, expect.any(Error));
  });

  it('asks a long list in rounds that cover every id once, in order', async () => {
    const fake = governance(BigInt(2 * IDS_PER_ROUND + 1));
    const list = await readProposals(fake.reads);
    expect(fake.asked.map((ids) => [ids[0], ids.at(-1), ids.length])).toEqual([
      [1n, BigInt(IDS_PER_ROUND), IDS_PER_ROUND],
      [BigInt(IDS_PER_ROUND + 1), BigInt(2 * IDS_PER_ROUND), IDS_PER_ROUND],
      [BigInt(2 * IDS_PER_ROUND + 1), BigInt(2 * IDS_PER_ROUND + 1), 1],
    ]);
    expect(list.map((p) => p.id)).toEqual(Array.from({ length: 2 * IDS_PER_ROUND + 1 }, (_, i) => i + 1));
  });

  it('reads nothing further for a count of 0', async () => {
    const fake = governance(0n);
    expect(await readProposals(fake.reads)).toEqual([]);
    expect(fake.asked).toEqual([]);
  });

  it('gives an empty list when the count cannot be read', async () => {
    const fake = governance(new Error('node down'));
    expect(await readProposals(fake.reads)).toEqual([]);
    expect(console.error).toHaveBeenCalledWith('Gov proposals fetch failed:', expect.any(Error));
  });
});
