// JSON-RPC clients and signers. Each load or action makes its own and
// destroys it when done: a client whose endpoint is down keeps retrying its
// network detection every second until destroyed.
import { JsonRpcProvider, Network, Wallet } from 'ethers';
import type { JsonRpcApiProviderOptions } from 'ethers';
import type { ActiveWallet } from '../pageTypes';
import { BSC_RPC_ENDPOINT, RPC_ENDPOINTS } from './endpoints';

// Receipts are polled this often while a transaction is waited for.
export const RECEIPT_POLL_MS = 500;

const CLIENT_OPTIONS: JsonRpcApiProviderOptions = {
  // Identical calls are otherwise answered from a 250 ms cache, which hands a
  // transaction that follows another (an approval, then its act) a stale
  // pending nonce.
  cacheTimeout: -1,
  // Ask eth_chainId once per client instead of before every call.
  staticNetwork: true,
  // One request per HTTP exchange: no 10 ms batching stall, and a failing
  // call cannot take unrelated calls down with it.
  batchMaxCount: 1,
  pollingInterval: RECEIPT_POLL_MS,
};

// A client that learns the chain id from the endpoint (eth_chainId), as
// signing requires.
export function clientFor(url: string): JsonRpcProvider {
  return new JsonRpcProvider(url, undefined, CLIENT_OPTIONS);
}

// Reads do not depend on the chain id, so read-only clients skip asking for
// it. Never sign through one: its chain id is a placeholder. Having no name
// service, it also refuses names, as the chain offers none.
const UNCHECKED_NETWORK = new Network('unchecked', 0n);

export function readClientFor(url: string): JsonRpcProvider {
  return new JsonRpcProvider(url, UNCHECKED_NETWORK, { ...CLIENT_OPTIONS, staticNetwork: UNCHECKED_NETWORK });
}

// A new client on the primary endpoint, no failover. Every main-chain load
// and action uses one, except the balance sync's reads.
export function defaultProvider(): JsonRpcProvider {
  return clientFor(RPC_ENDPOINTS[0]);
}

// A new client on the public BNB Smart Chain endpoint.
export function bscProvider(): JsonRpcProvider {
  return clientFor(BSC_RPC_ENDPOINT);
}

// A fresh signer with the open account's key, bound to `provider`.
export function signerFor(wallet: ActiveWallet, provider: JsonRpcProvider): Wallet {
  return new Wallet(wallet.privateKey, provider);
}

// Runs `operation` with `client` and destroys the client afterwards, whatever
// the outcome.
export async function withClient<C extends JsonRpcProvider, T>(client: C, operation: (client: C) => Promise<T>): Promise<T> {
  try {
    return await operation(client);
  } finally {
    client.destroy();
  }
}
