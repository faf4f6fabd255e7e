// Small helpers over ethers for the devnet's own scripts, relay and tests.
import { HDNodeWallet, JsonRpcProvider, Mnemonic, Network } from 'ethers';
import { ACCOUNT, CHAINS, TEST_MNEMONIC, chainUrl } from './config.mjs';

/** A provider for one of the devnet chains that polls fast: blocks are mined at once. */
export function chainProvider(name) {
  const network = Network.from(CHAINS[name].chainId);
  const provider = new JsonRpcProvider(chainUrl(name), network, { staticNetwork: network, batchMaxCount: 1 });
  provider.pollingInterval = 50;
  return provider;
}

/** Wallet m/44'/60'/0'/0/index of the test phrase, connected when a provider is given. */
export function testAccount(index, provider = null) {
  const wallet = HDNodeWallet.fromMnemonic(Mnemonic.fromPhrase(TEST_MNEMONIC), `m/44'/60'/0'/0/${index}`);
  return provider ? wallet.connect(provider) : wallet;
}

export function roleAccount(role, provider = null) {
  if (!(role in ACCOUNT)) throw new Error(`unknown devnet account role: ${role}`);
  return testAccount(ACCOUNT[role], provider);
}

/** Sends and waits for one confirmation; a revert rejects with its reason. */
export async function confirm(pendingTx) {
  const tx = await pendingTx;
  const receipt = await tx.wait(1);
  if (!receipt || receipt.status !== 1) throw new Error(`transaction ${tx.hash} failed`);
  return receipt;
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
