// Small helpers over ethers for the devnet's own scripts, relay and tests.
import http from 'node:http';
import { FetchRequest, HDNodeWallet, JsonRpcProvider, Mnemonic, Network } from 'ethers';
import { ACCOUNT, CHAINS, TEST_MNEMONIC, chainUrl } from './config.mjs';

// Kept-alive loopback connections: a new connection per call costs more than
// the call itself, and the seed makes hundreds of them.
const keepAlive = new http.Agent({ keepAlive: true, maxSockets: 8 });

/** A provider for one of the devnet chains that polls fast: blocks are mined at once. */
export function chainProvider(name) {
  const network = Network.from(CHAINS[name].chainId);
  const request = new FetchRequest(chainUrl(name));
  request.getUrlFunc = FetchRequest.createGetUrlFunc({ agent: keepAlive });
  return new JsonRpcProvider(request, network, {
    staticNetwork: network,
    batchMaxCount: 1,
    batchStallTime: 0,
    cacheTimeout: -1,
    pollingInterval: 50,
  });
}

// Deriving from the phrase runs PBKDF2 each time; the seed asks for the same
// few accounts hundreds of times.
const derived = new Map();

/** Wallet m/44'/60'/0'/0/index of the test phrase, connected when a provider is given. */
export function testAccount(index, provider = null) {
  if (!derived.has(index)) {
    derived.set(index, HDNodeWallet.fromMnemonic(Mnemonic.fromPhrase(TEST_MNEMONIC), `m/44'/60'/0'/0/${index}`));
  }
  const wallet = derived.get(index);
  return provider ? wallet.connect(provider) : wallet;
}

export function roleAccount(role, provider = null) {
  if (!(role in ACCOUNT)) throw new Error(`unknown devnet account role: ${role}`);
  return testAccount(ACCOUNT[role], provider);
}

// A receipt can vanish when someone reverts the chain under a waiting sender;
// better a failure that says so than a wait without end.
export const RECEIPT_TIMEOUT_MS = 30000;

/**
 * Polls for the receipt itself. ethers' own wait listens for the next block,
 * and on a chain that mines one block per transaction a block that came just
 * before the listener started is never seen again.
 */
export async function waitForReceipt(provider, hash, timeoutMs = RECEIPT_TIMEOUT_MS) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const receipt = await provider.getTransactionReceipt(hash);
    if (receipt) {
      if (receipt.status !== 1) throw new Error(`transaction ${hash} reverted`);
      return receipt;
    }
    // Gone from the node altogether: the chain was reverted under us.
    if (!(await provider.getTransaction(hash))) throw new Error(`transaction ${hash} was dropped (chain reverted?)`);
    if (Date.now() > deadline) throw new Error(`no receipt for ${hash} within ${timeoutMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

/** Awaits a sent transaction and its receipt; a revert rejects. */
export async function confirm(pendingTx) {
  const tx = await pendingTx;
  return waitForReceipt(tx.provider, tx.hash);
}

/** JSON-RPC without ethers, for start-up probes where no provider exists yet. */
export async function rawRpc(url, method, params = [], timeoutMs = 2000) {
  const response = await fetch(url, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ jsonrpc: '2.0', id: 1, method, params }),
    signal: AbortSignal.timeout(timeoutMs),
  });
  const body = await response.json();
  if (body.error) throw new Error(`${method}: ${body.error.message}`);
  return body.result;
}
