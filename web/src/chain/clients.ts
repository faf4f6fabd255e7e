// JSON-RPC clients and signers. Each load or action makes its own and
// destroys it when done: a client whose endpoint is down keeps retrying its
// network detection every second until destroyed.
import { JsonRpcProvider, Network, Wallet, getBigInt } from 'ethers';
import type { JsonRpcApiProviderOptions, Provider, TransactionRequest, TransactionResponse } from 'ethers';
import type { ActiveWallet } from '../pageTypes';
import { BSC_CHAIN_ID, BSC_RPC_ENDPOINT, MAIN_CHAIN_ID, RPC_ENDPOINTS } from './endpoints';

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

// A client on one chain's endpoint that knows which chain the endpoint must
// serve. Transactions take their chain id from the endpoint (eth_chainId);
// the expected id is what a signer holds that answer against.
export class ChainClient extends JsonRpcProvider {
  readonly expectedChainId: bigint;

  constructor(url: string, expectedChainId: bigint) {
    super(url, undefined, CLIENT_OPTIONS);
    this.expectedChainId = expectedChainId;
  }
}

export function clientFor(url: string, expectedChainId: bigint): ChainClient {
  return new ChainClient(url, expectedChainId);
}

// Reads do not depend on the chain id, so read-only clients skip asking for
// it. They cannot sign: signerFor takes a ChainClient only. Having no name
// service, they also refuse names, as the chain offers none.
const UNCHECKED_NETWORK = new Network('unchecked', 0n);

export function readClientFor(url: string): JsonRpcProvider {
  return new JsonRpcProvider(url, UNCHECKED_NETWORK, { ...CLIENT_OPTIONS, staticNetwork: UNCHECKED_NETWORK });
}

// A new client on the primary endpoint, no failover. Every main-chain load
// and action uses one, except the balance sync's reads.
export function defaultProvider(): ChainClient {
  return clientFor(RPC_ENDPOINTS[0], MAIN_CHAIN_ID);
}

// A new client on the public BNB Smart Chain endpoint.
export function bscProvider(): ChainClient {
  return clientFor(BSC_RPC_ENDPOINT, BSC_CHAIN_ID);
}

export function chainMismatch(expected: bigint, reported: bigint): Error {
  return new Error(`chain id mismatch: expected ${expected}, endpoint reports ${reported}`);
}

// A signer that signs only for its client's expected chain. Before its first
// read or transaction it asks the endpoint for its chain id and refuses to go
// on when the answer is another chain; the chain id a transaction is signed
// with is checked once more. A wrong endpoint so gets nothing signed and
// nothing sent (not even an approval), and the action fails with the reason.
class ChainBoundWallet extends Wallet {
  readonly #client: ChainClient;
  #checked: Promise<void> | null = null;

  constructor(privateKey: string, client: ChainClient) {
    super(privateKey, client);
    this.#client = client;
  }

  #require(reported: bigint): void {
    if (reported !== this.#client.expectedChainId) throw chainMismatch(this.#client.expectedChainId, reported);
  }

  // Asked once per signer (signers live for one action); a failed ask is
  // not remembered, so the next use asks again.
  #checkEndpoint(): Promise<void> {
    if (this.#checked === null) {
      const check = this.#client.send('eth_chainId', []).then((answer: unknown) => this.#require(getBigInt(answer as string)));
      check.catch(() => (this.#checked = null));
      this.#checked = check;
    }
    return this.#checked;
  }

  override connect(provider: null | Provider): Wallet {
    if (!(provider instanceof ChainClient)) throw new Error('a signer moves only to a client with an expected chain id');
    return new ChainBoundWallet(this.privateKey, provider);
  }

  override async call(tx: TransactionRequest): Promise<string> {
    await this.#checkEndpoint();
    return super.call(tx);
  }

  override async estimateGas(tx: TransactionRequest): Promise<bigint> {
    await this.#checkEndpoint();
    return super.estimateGas(tx);
  }

  override async sendTransaction(tx: TransactionRequest): Promise<TransactionResponse> {
    await this.#checkEndpoint();
    return super.sendTransaction(tx);
  }

  // A transaction without a chain id would be valid on every chain.
  override async signTransaction(tx: TransactionRequest): Promise<string> {
    if (tx.chainId == null) throw new Error('refusing to sign a transaction that names no chain id');
    this.#require(getBigInt(tx.chainId));
    return super.signTransaction(tx);
  }
}

// A fresh signer with the open account's key, bound to `client`'s chain.
export function signerFor(wallet: ActiveWallet, client: ChainClient): Wallet {
  return new ChainBoundWallet(wallet.privateKey, client);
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
