import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { isOwnedBy, readOwnedRights, shortCreator, type MusicRightsReads } from './rights';

const ME = '0x52908400098527886E0F7030069857D2E4169EE7'; // checksum case
const OTHER = '0x8617E340B3D01FA5F11F306F4090FD50E238070D';
const E18 = 10n ** 18n;

describe('ownership', () => {
  it.each([
    [ME, ME, true],
    [ME, ME.toLowerCase(), true],
    [ME.toLowerCase(), ME, true],
    ['0x' + ME.slice(2).toUpperCase(), ME.toLowerCase(), true],
    [OTHER, ME, false],
    ['', ME, false],
  ])('%s owned by %s: %s', (tokenOwner, owner, expected) => {
    expect(isOwnedBy(tokenOwner, owner)).toBe(expected);
  });

  it('shortens a creator to its first 8 and last 8 characters', () => {
    expect(shortCreator(ME)).toBe('0x529084...E4169EE7');
  });
});

// owners[i] is the owner of token i; an Error makes that read revert.
function rightsContract(minted: bigint | Error, owners: Array<string | Error>, unreadableRights: number[] = []) {
  const asked: string[] = [];
  const reads: MusicRightsReads = {
    totalMinted: async () => {
      if (minted instanceof Error) throw minted;
      return minted;
    },
    ownerOf: async (tokenId) => {
      asked.push(`ownerOf(${tokenId})`);
      const owner = owners[Number(tokenId)];
      if (owner instanceof Error) throw owner;
      return owner;
    },
    getRight: async (tokenId) => {
      asked.push(`getRight(${tokenId})`);
      if (unreadableRights.includes(Number(tokenId))) throw new Error('no right');
      return {
        beatTitle: `Beat ${tokenId}`,
        style: 'Trap',
        priceKVL: 25n * E18,
        originalCreator: OTHER,
        mintedAt: 1_700_000_000n,
        isExclusive: tokenId === 0n,
      };
    },
  };
  return { reads, asked };
}

describe('readOwnedRights', () => {
  beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => undefined));
  afterEach(() => vi.restoreAllMocks());

  it('lists only the owner tokens, from token 0, skipping unreadable ones', async () => {
    const fake = rightsContract(5n, [ME.toLowerCase(), OTHER, new Error('nonexistent token'), ME, ME], [4]);
    const rights = await readOwnedRights(fake.reads, ME);
    expect(rights.map((r) => [r.tokenId, r.title, r.priceKVL, r.isExclusive])).toEqual([
      [0, 'Beat 0', '25.0', true],
      [3, 'Beat 3', '25.0', false],
    ]);
    // strictly in token order, and no right read for a token owned by another
    expect(fake.asked).toEqual([
      'ownerOf(0)',
      'getRight(0)',
      'ownerOf(1)',
      'ownerOf(2)',
      'ownerOf(3)',
      'getRight(3)',
      'ownerOf(4)',
      'getRight(4)',
    ]);
    expect(console.error).not.toHaveBeenCalled();
  });

  it('reads nothing further when nothing was minted', async () => {
    const fake = rightsContract(0n, []);
    expect(await readOwnedRights(fake.reads, ME)).toEqual([]);
    expect(fake.asked).toEqual([]);
  });

  it('gives an empty list when the minted count cannot be read', async () => {
    const fake = rightsContract(new Error('node down'), [ME]);
    expect(await readOwnedRights(fake.reads, ME)).toEqual([]);
    expect(console.error).toHaveBeenCalledWith('NFT fetch failed:', expect.any(Error));
  });
});
