// KVL token transfers the open account received, read from the main chain's
// Transfer logs. The host caches only what this page sent, so money coming in
// is read from the chain itself: over a bounded recent range of blocks, in
// pages that public endpoints accept, newest page first.
import { Interface, getAddress, zeroPadValue } from 'ethers';
import type { JsonRpcProvider } from 'ethers';
import { formatAmount } from '../catalogue/amounts';
import { CONTRACTS } from '../catalogue/contracts';
import { readClientFor, withClient } from '../chain/clients';
import { RPC_ENDPOINTS } from '../chain/endpoints';
import { cachedAmount } from './format';

export interface ReceivedTransfer {
  tx_hash: string;
  from_address: string;
  // As the sent history writes it: decimal amount and unit.
  amount: string;
  // Seconds, the time of the block that holds the transfer.
  timestamp: number;
  blockNumber: number;
  logIndex: number;
}

const TRANSFER_EVENT = new Interface(['event Transfer(address indexed from, address indexed to, uint256 value)']);
const TRANSFER_TOPIC = TRANSFER_EVENT.getEvent('Transfer')!.topicHash;

// Endpoints commonly refuse eth_getLogs over more than a few thousand blocks;
// 5000 is within what public providers accept.
export const LOG_PAGE_BLOCKS = 5000;
// At most this many pages back from the latest block, whatever the profile's
// start: the list stays "recent" and a sync adds a bounded number of requests.
export const MAX_LOG_PAGES = 4;
// Paging back stops once this many transfers are found; the list shows them.
export const RECEIVED_ROWS = 50;

export interface ReceivedOptions {
  url: string;
  token: string;
  // The first block worth reading (the token's deployment, or where the
  // deployment wants the list to begin).
  fromBlock: number;
  pageBlocks: number;
  maxPages: number;
  rows: number;
}

const DEFAULTS: ReceivedOptions = {
  url: RPC_ENDPOINTS[0],
  token: CONTRACTS.KVL_TOKEN,
  fromBlock: __KORVEL_PROFILE__.historyFromBlock,
  pageBlocks: LOG_PAGE_BLOCKS,
  maxPages: MAX_LOG_PAGES,
  rows: RECEIVED_ROWS,
};

// The block ranges to read, newest first, inclusive at both ends.
export function logPages(latest: number, options: Pick<ReceivedOptions, 'fromBlock' | 'pageBlocks' | 'maxPages'>): [number, number][] {
  const oldest = Math.max(options.fromBlock, latest - options.pageBlocks * options.maxPages + 1, 0);
  const pages: [number, number][] = [];
  for (let to = latest; to >= oldest; to -= options.pageBlocks) {
    pages.push([Math.max(oldest, to - options.pageBlocks + 1), to]);
  }
  return pages;
}

interface RawLog {
  data: string;
  topics: string[];
  blockHash: string;
  blockNumber: string;
  transactionHash: string;
  logIndex: string;
  // Not in every node's answer; the block is read when it is missing.
  blockTimestamp?: string | null;
}

const hex = (value: number) => '0x' + value.toString(16);

// Block times by block hash, kept for the rows last listed: a hash names one
// block for good, so a listed row's time is read once, not on every sync.
let blockTimes = new Map<string, number>();

async function timeOf(client: JsonRpcProvider, log: RawLog): Promise<number> {
  if (log.blockTimestamp != null) return Number(log.blockTimestamp);
  const known = blockTimes.get(log.blockHash);
  if (known !== undefined) return known;
  const block = await client.send('eth_getBlockByHash', [log.blockHash, false]);
  if (!block) throw new Error('block ' + log.blockHash + ' not found');
  return Number(block.timestamp);
}

function rowOf(log: RawLog): ReceivedTransfer {
  const { args } = TRANSFER_EVENT.parseLog(log)!;
  return {
    tx_hash: log.transactionHash,
    from_address: args.from,
    amount: cachedAmount(formatAmount(args.value), 'token'),
    timestamp: 0,
    blockNumber: Number(log.blockNumber),
    logIndex: Number(log.logIndex),
  };
}

// Newest first: by block, then by position in the block.
const newestFirst = (a: ReceivedTransfer, b: ReceivedTransfer) => b.blockNumber - a.blockNumber || b.logIndex - a.logIndex;

// Reads the transfers of `options.token` to `address`, newest first, at most
// `options.rows`. Fails with the endpoint's error; the caller keeps the list
// it had.
export async function loadReceivedTransfers(address: string, overrides: Partial<ReceivedOptions> = {}): Promise<ReceivedTransfer[]> {
  const options = { ...DEFAULTS, ...overrides };
  return withClient(readClientFor(options.url), async (client) => {
    const latest = Number(await client.send('eth_blockNumber', []));
    const topics = [TRANSFER_TOPIC, null, zeroPadValue(getAddress(address), 32)];
    const logs: RawLog[] = [];
    for (const [from, to] of logPages(latest, options)) {
      logs.push(...(await client.send('eth_getLogs', [{ address: options.token, topics, fromBlock: hex(from), toBlock: hex(to) }])));
      if (logs.length >= options.rows) break;
    }
    const shown = logs
      .map((log) => ({ log, row: rowOf(log) }))
      .sort((a, b) => newestFirst(a.row, b.row))
      .slice(0, options.rows);
    const times = new Map<string, number>();
    for (const { log, row } of shown) {
      row.timestamp = times.get(log.blockHash) ?? (await timeOf(client, log));
      times.set(log.blockHash, row.timestamp);
    }
    blockTimes = times;
    return shown.map(({ row }) => row);
  });
}
