// The balance sync behind the dashboard: main-chain balances over the
// endpoint failover, the mirror balance on BNB Smart Chain, and the history
// the host cached.
import { Contract } from 'ethers';
import type { JsonRpcProvider } from 'ethers';
import { CONTRACTS, TOKEN_ABI, TOKEN_TRANSFER_ABI } from '../catalogue/contracts';
import { formatAmount } from '../catalogue/amounts';
import { invokeHost } from '../invokeHost';
import type { CachedTx, PostStatus } from '../pageTypes';
import { readClientFor, withClient } from './clients';
import { BSC_RPC_ENDPOINT, RPC_ENDPOINTS } from './endpoints';
import { errorMessage } from './errors';
import { withRpcFailover } from './failover';

// The mirror token balance of `address` on BNB Smart Chain as decimal text;
// "0.0" on any failure.
export async function loadMirrorBalance(address: string, bscEndpoint: string = BSC_RPC_ENDPOINT): Promise<string> {
  try {
    return await withClient(readClientFor(bscEndpoint), async (client) => {
      const token = new Contract(CONTRACTS.KVL_MIRROR_TOKEN, TOKEN_ABI, client);
      return formatAmount(await token.balanceOf(address));
    });
  } catch (error) {
    console.error('BSC balance fetch failed:', error);
    return '0.0';
  }
}

// Where a sync writes its results: the page's state setters.
export interface BalanceSinks {
  setBusy: (busy: boolean) => void;
  setNativeBalance: (balance: string) => void;
  setTokenBalance: (balance: string) => void;
  setMirrorBalance: (balance: string) => void;
  setCachedTxs: (txs: CachedTx[]) => void;
  postStatus: PostStatus;
}

// Where a sync reads from; the defaults are the deployment's.
export interface BalanceSources {
  endpoints: readonly string[];
  bscEndpoint: string;
  loadCachedTxs: () => Promise<CachedTx[]>;
}

const DEFAULT_SOURCES: BalanceSources = {
  endpoints: RPC_ENDPOINTS,
  bscEndpoint: BSC_RPC_ENDPOINT,
  loadCachedTxs: () => invokeHost<CachedTx[]>('get_cached_transactions'),
};

async function readMainBalances(client: JsonRpcProvider, address: string, sinks: BalanceSinks): Promise<void> {
  // The native balance is stored at once: when the token read then fails
  // here, the next endpoint's run replaces it.
  sinks.setNativeBalance(formatAmount(await client.getBalance(address, 'latest')));
  const token = new Contract(CONTRACTS.KVL_TOKEN, TOKEN_TRANSFER_ABI, client);
  sinks.setTokenBalance(formatAmount(await token.balanceOf(address)));
}

// Refreshes balances and cached history for `address`. Never throws; reports
// on the status line. Does nothing for an empty address.
export async function syncBalances(address: string, sinks: BalanceSinks, sources: Partial<BalanceSources> = {}): Promise<void> {
  if (!address) return;
  const { endpoints, bscEndpoint, loadCachedTxs } = { ...DEFAULT_SOURCES, ...sources };
  sinks.setBusy(true);
  // The host reads the history while the chains answer: the two wait on
  // different processes, and a long history takes the host longer than the
  // balance reads. The list is still handed over at its place below, and not
  // at all when the balances cannot be read.
  const history = loadCachedTxs().then(
    (txs) => ({ txs }),
    (error: unknown) => ({ error }),
  );
  try {
    try {
      await withRpcFailover((client) => readMainBalances(client, address, sinks), endpoints);
    } catch (error) {
      const message = errorMessage(error);
      sinks.postStatus('warning', '余额与合约查询受限: ' + message, 'Balance & contract queries limited: ' + message);
      return;
    }
    try {
      sinks.setMirrorBalance(await loadMirrorBalance(address, bscEndpoint));
    } catch (error) {
      console.warn('BSC mirror token query non-fatal warning:', error);
    }
    const cached = await history;
    if ('txs' in cached) sinks.setCachedTxs(cached.txs);
    else console.warn('Cached transactions query non-fatal warning:', cached.error);
    sinks.postStatus('success', '余额与链上状态同步完成', 'Account balances and state synchronized successfully');
  } finally {
    sinks.setBusy(false);
  }
}
