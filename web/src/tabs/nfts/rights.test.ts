import { AbiCoder, Interface } from 'ethers';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MUSIC_RIGHTS_ABI } from '../../catalogue/contracts';
import { IDS_PER_ROUND, isOwnedBy, ownerAnswerReader, readOwnedRights, shortCreator, type MusicRightsReads } from './rights';

const ME = '0x52908400098527886E0F7030069857D2E4169EE7'; // checksum case
const OTHER = '0x8617E340B3D01FA5F11F306F4090FD50E238070D';
const E18 = 10n ** 18n;
const abi = new Interface(MUSIC_RIGHTS_ABI);
const decodeOwner = (data: string) => abi.decodeFunctionResult('ownerOf', data)[0];
// An ownerOf answer as the node gives it: the address in a 32-byte word.
const ownerOfAnswer = (address: string) => AbiCoder.defaultAbiCoder().encode(['address'], [address]);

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

  const digits = ME.slice(2).toLowerCase();
  it.each([
    ['the owner, asked in lower case', ownerOfAnswer(ME), ME.toLowerCase(), true, 1],
    ['the owner, in upper-case hex', ownerOfAnswer(ME).toUpperCase().replace('0X', '0x'), ME, true, 1],
    ['someone else, never decoded', ownerOfAnswer(OTHER), ME, false, 0],
    ['the owner, followed by more data', ownerOfAnswer(ME) + '00'.repeat(32), ME, true, 1],
    ['the owner\'s digits in the wrong place', `0x${digits}${'0'.repeat(24)}`, ME, 'throws', 1],
  ])('an ownerOf answer of %s', (_, data, owner, expected, decodes) => {
    const decode = vi.fn(decodeOwner);
    const read = () => ownerAnswerReader(owner)(data, decode);
    if (expected === 'throws') expect(read).toThrow();
    else expect(read()).toBe(expected);
    expect(decode).toHaveBeenCalledTimes(decodes);
  });

  it('shortens a creator to its first 8 and last 8 characters', () => {
    expect(shortCreator(ME)).toBe('0x529084...E4169EE7');
  });
});

// owners[i] is the owner of token i (by default another account); an Error
// makes that read revert. Each list read is noted with its ids. Owners are
// answered as the node answers them and read as the page reads them.
function rightsContract(minted: bigint | Error, owners: Array<string | Error>, unreadableRights: number[] = []) {
  const asked: string[] = [];
  const outcome = <T>(read: () => T) => {
    try {
      return { ok: true as const, value: read() };
    } catch (error) {
      return { ok: false as const, error };
    }
  };
  const reads: MusicRightsReads = {
    totalMinted: async () => {
      if (minted instanceof Error) throw minted;
      return minted;
    },
    ownedByEach: async (tokenIds, account) => {
      asked.push(`ownerOf(${tokenIds.join(',')})`);
      const read = ownerAnswerReader(account);
      return tokenIds.map((tokenId) =>
        outcome(() => {
          const owner = owners[Number(tokenId)] ?? OTHER;
          if (owner instanceof Error) throw owner;
          return read(ownerOfAnswer(owner), decodeOwner);
        }),
      );
    },
    getRightEach: async (tokenIds) => {
      asked.push(`getRight(${tokenIds.join(',')})`);
      return tokenIds.map((tokenId) =>
        outcome(() => {
          if (unreadableRights.includes(Number(tokenId))) throw new Error('no right');
          return {
            beatTitle: `Beat ${tokenId}`,
            style: 'Trap',
            priceKVL: 25n * E18,
            originalCreator: OTHER,
            mintedAt: 1_700_000_000n,
            isExclusive: tokenId === 0n,
          };
        }),
      );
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
    // every owner in token order, and rights only for the tokens the owner holds
    expect(fake.asked).toEqual(['ownerOf(0,1,2,3,4)', 'getRight(0,3,4)']);
    expect(console.error).not.toHaveBeenCalled();
  });

  it('asks a long catalogue in rounds that cover every token once, in order, the next owners before this round\'s rights', async () => {
    const minted = 2 * IDS_PER_ROUND + 1;
    const owners: string[] = [];
    owners[5] = ME;
    owners[IDS_PER_ROUND] = ME; // first token of the second round
    owners[minted - 1] = ME; // the last token
    const fake = rightsContract(BigInt(minted), owners);
    const rights = await readOwnedRights(fake.reads, ME);
    expect(rights.map((r) => r.tokenId)).toEqual([5, IDS_PER_ROUND, minted - 1]);
    const range = (from: number, to: number) => Array.from({ length: to - from }, (_, i) => from + i).join(',');
    expect(fake.asked).toEqual([
      `ownerOf(${range(0, IDS_PER_ROUND)})`,
      `ownerOf(${range(IDS_PER_ROUND, 2 * IDS_PER_ROUND)})`,
      'getRight(5)',
      `ownerOf(${minted - 1})`,
      `getRight(${IDS_PER_ROUND})`,
      `getRight(${minted - 1})`,
    ]);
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
