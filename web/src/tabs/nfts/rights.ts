// The music-rights NFTs the active account owns. Ownership is found by asking
// the owner of every token ever minted, so a load makes one call per minted
// token; the calls travel in JSON-RPC batches, so the round trips grow with
// a hundredth of that.
import { formatAmount } from '../../catalogue/amounts';
import { CONTRACTS, MUSIC_RIGHTS_ABI } from '../../catalogue/contracts';
import { roundsReadAhead, withBatchReader, type AnswerReader, type ReadOutcome } from '../../chain/batchReads';
import { RPC_ENDPOINTS } from '../../chain/endpoints';
import { localDateTime } from '../localTime';

export interface MusicRight {
  tokenId: number;
  title: string;
  style: string;
  priceKVL: string;
  originalCreator: string;
  mintedAt: string;
  isExclusive: boolean;
}

export interface RawRight {
  beatTitle: string;
  style: string;
  priceKVL: bigint;
  originalCreator: string;
  mintedAt: bigint;
  isExclusive: boolean;
}

// The contract's reads; the list reads answer one outcome per token id, in
// the order asked. ownedByEach reads ownerOf and answers whether it is `owner`.
export interface MusicRightsReads {
  totalMinted(): Promise<bigint>;
  ownedByEach(tokenIds: readonly bigint[], owner: string): Promise<ReadOutcome<boolean>[]>;
  getRightEach(tokenIds: readonly bigint[]): Promise<ReadOutcome<RawRight>[]>;
}

export { IDS_PER_ROUND } from '../../chain/batchReads';

// Contracts answer addresses in checksum case; the page's may differ.
export function isOwnedBy(tokenOwner: string, owner: string): boolean {
  return tokenOwner.toLowerCase() === owner.toLowerCase();
}

// Reads ownerOf answers (raw data, decoded by `decode`) as whether each is
// `owner`. Only an answer that holds the owner's hex digits can be, so no
// other is decoded: decoding an address hashes it for its checksum, and in a
// long catalogue nearly every answer is someone else. The digits are worked
// out once for a whole list of answers.
export function ownerAnswerReader(owner: string): AnswerReader<boolean> {
  const digits = owner.slice(2).toLowerCase();
  return (data, decode) => data.toLowerCase().includes(digits) && isOwnedBy(String(decode(data)), owner);
}

// "0x" and six digits, "...", and the last eight digits of a full address.
export function shortCreator(address: string): string {
  return `${address.slice(0, 8)}...${address.slice(34)}`;
}

// Token ids run from 0 to the minted count - 1; ownerOf is read for every id
// in id order, getRight for the ids the owner holds. A token whose owner or
// right cannot be read is skipped without a trace. The owners of the next
// round of ids are being read while this round's rights are.
export async function readOwnedRights(reads: MusicRightsReads, owner: string): Promise<MusicRight[]> {
  try {
    const minted = await reads.totalMinted();
    const owned: MusicRight[] = [];
    for await (const { ids, result: ownership } of roundsReadAhead(0n, minted, (round) => reads.ownedByEach(round, owner))) {
      const mine = ids.filter((_, i) => {
        const read = ownership[i];
        return read.ok && read.value;
      });
      if (mine.length === 0) continue;
      const rights = await reads.getRightEach(mine);
      mine.forEach((tokenId, i) => {
        const read = rights[i];
        if (!read.ok) return; // burnt or unreadable token: not the user's to list
        const right = read.value;
        owned.push({
          tokenId: Number(tokenId),
          title: right.beatTitle,
          style: right.style,
          priceKVL: formatAmount(right.priceKVL),
          originalCreator: right.originalCreator,
          mintedAt: localDateTime(right.mintedAt),
          isExclusive: right.isExclusive,
        });
      });
    }
    return owned;
  } catch (error) {
    console.error('NFT fetch failed:', error);
    return [];
  }
}

// Never fails: any failure of the whole load gives an empty list. Reads the
// primary endpoint, without failover.
export function loadOwnedRights(owner: string, endpoint: string = RPC_ENDPOINTS[0]): Promise<MusicRight[]> {
  return withBatchReader(endpoint, (reader) => {
    const rights = reader.contract(CONTRACTS.MUSIC_RIGHTS_NFT, MUSIC_RIGHTS_ABI);
    return readOwnedRights(
      {
        totalMinted: () => rights.call<bigint>('totalMinted'),
        ownedByEach: (tokenIds, account) => rights.each('ownerOf', tokenIds.map((id) => [id]), ownerAnswerReader(account)),
        getRightEach: (tokenIds) => rights.each<RawRight>('getRight', tokenIds.map((id) => [id])),
      },
      owner,
    );
  });
}
