// The music-rights NFTs the active account owns. Ownership is found by asking
// the owner of every token ever minted, so a load costs one call per minted
// token.
import { Contract } from 'ethers';
import type { ContractRunner } from 'ethers';
import { formatAmount } from '../../catalogue/amounts';
import { CONTRACTS, MUSIC_RIGHTS_ABI } from '../../catalogue/contracts';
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

export interface MusicRightsReads {
  totalMinted(): Promise<bigint>;
  ownerOf(tokenId: bigint): Promise<string>;
  getRight(tokenId: bigint): Promise<RawRight>;
}

// Contracts answer addresses in checksum case; the page's may differ.
export function isOwnedBy(tokenOwner: string, owner: string): boolean {
  return tokenOwner.toLowerCase() === owner.toLowerCase();
}

// "0x" and six digits, "...", and the last eight digits of a full address.
export function shortCreator(address: string): string {
  return `${address.slice(0, 8)}...${address.slice(34)}`;
}

// Token ids run from 0 to the minted count - 1, one read after another. A
// token whose owner or right cannot be read is skipped without a trace.
export async function readOwnedRights(reads: MusicRightsReads, owner: string): Promise<MusicRight[]> {
  try {
    const minted = await reads.totalMinted();
    const owned: MusicRight[] = [];
    for (let tokenId = 0n; tokenId < minted; tokenId += 1n) {
      try {
        if (!isOwnedBy(await reads.ownerOf(tokenId), owner)) continue;
        const right = await reads.getRight(tokenId);
        owned.push({
          tokenId: Number(tokenId),
          title: right.beatTitle,
          style: right.style,
          priceKVL: formatAmount(right.priceKVL),
          originalCreator: right.originalCreator,
          mintedAt: localDateTime(right.mintedAt),
          isExclusive: right.isExclusive,
        });
      } catch {
        // burnt or unreadable token: not the user's to list
      }
    }
    return owned;
  } catch (error) {
    console.error('NFT fetch failed:', error);
    return [];
  }
}

// Never fails: any failure of the whole load gives an empty list.
export function loadOwnedRights(client: ContractRunner, owner: string): Promise<MusicRight[]> {
  const rights = new Contract(CONTRACTS.MUSIC_RIGHTS_NFT, MUSIC_RIGHTS_ABI, client);
  return readOwnedRights(
    {
      totalMinted: () => rights.totalMinted(),
      ownerOf: (tokenId) => rights.ownerOf(tokenId),
      getRight: (tokenId) => rights.getRight(tokenId),
    },
    owner,
  );
}
