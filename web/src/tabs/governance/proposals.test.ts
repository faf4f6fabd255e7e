import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { isOpenForVoting, readProposals, statusLabel, type GovernanceReads, type RawProposal } from './proposals';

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

// A governance contract stand-in that records the order of its reads and
// whether two ever overlapped.
function governance(count: bigint | Error, unreadable: bigint[] = []) {
  const asked: bigint[] = [];
  let inFlight = 0;
  let overlapped = false;
  const reads: GovernanceReads = {
    proposalCount: async () => {
      if (count instanceof Error) throw count;
      return count;
    },
    proposals: async (id) => {
      asked.push(id);
      inFlight += 1;
      if (inFlight > 1) overlapped = true;
      await new Promise((resolve) => setTimeout(resolve, 1));
      inFlight -= 1;
      if (unreadable.includes(id)) throw new Error(`proposal ${id} reverted`);
      return proposal(id, { status: id === 3n ? 3 : 0n, forVotes: id * 10n ** 18n, quadraticVoting: id === 1n });
    },
  };
  return { reads, asked, overlapped: () => overlapped };
}

describe('readProposals', () => {
  beforeEach(() => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });
  afterEach(() => vi.restoreAllMocks());

  it('reads ids 1 to the count one after another and leaves out an unreadable one', async () => {
    const fake = governance(3n, [2n]);
    const list = await readProposals(fake.reads);
    expect(list.map((p) => [p.id, p.title, p.status, p.forVotes, p.quadraticVoting])).toEqual([
      [1, 'title 1', 0, '1.0', true],
      [3, 'title 3', 3, '3.0', false],
    ]);
    expect(fake.asked).toEqual([1n, 2n, 3n]);
    expect(fake.overlapped()).toBe(false);
    expect(console.warn).toHaveBeenCalledWith('Proposal query failed for ID:', 2, expect.any(Error));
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
