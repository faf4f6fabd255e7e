// The chain reads behind the send form's fee line and recipient warnings.
// Each runs on a fresh client on the primary endpoint, the one the send
// itself uses, and stops (its client destroyed, no further request sent) as
// soon as its signal is aborted.
import { getBigInt } from 'ethers';
import type { JsonRpcProvider } from 'ethers';
import { defaultProvider, readClientFor, signerFor, type ChainClient } from '../chain/clients';
import { RPC_ENDPOINTS } from '../chain/endpoints';
import type { ActiveWallet } from '../pageTypes';
import { feePerGasOf } from './sendInsights';
import { transferRequest } from './transfer';
import type { TransferForm } from './transfer';

async function withAbortableClient<C extends JsonRpcProvider, T>(client: C, signal: AbortSignal, work: (client: C) => Promise<T>): Promise<T> {
  const stop = () => client.destroy();
  signal.addEventListener('abort', stop);
  try {
    signal.throwIfAborted();
    return await work(client);
  } finally {
    signal.removeEventListener('abort', stop);
    client.destroy();
  }
}

export interface FeeEstimate {
  gasLimit: bigint;
  // maxFeePerGas of an EIP-1559 request, gasPrice of a legacy one.
  feePerGas: bigint;
  fee: bigint;
}

// Completes the transfer's request exactly as the signer does before signing
// (gas limit, fee terms, transaction type) and prices it. Fails where the
// send would fail at that point, for example a token amount above the balance
// (estimateGas reverts).
export function estimateTransferFee(
  form: TransferForm,
  value: bigint,
  wallet: ActiveWallet,
  signal: AbortSignal,
  connect: () => ChainClient = defaultProvider,
): Promise<FeeEstimate> {
  return withAbortableClient(connect(), signal, async (client) => {
    const signer = signerFor(wallet, client);
    const request = await signer.populateTransaction(await transferRequest(form, value, signer));
    const gasLimit = getBigInt(request.gasLimit ?? 0n);
    const feePerGas = feePerGasOf(request);
    return { gasLimit, feePerGas, fee: gasLimit * feePerGas };
  });
}

// Whether code lives at `address` (a contract rather than a key's account).
export function hasCode(address: string, signal: AbortSignal, url: string = RPC_ENDPOINTS[0]): Promise<boolean> {
  return withAbortableClient(readClientFor(url), signal, async (client) => (await client.getCode(address)) !== '0x');
}
