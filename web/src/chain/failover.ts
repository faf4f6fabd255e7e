// Runs one read against the main chain's endpoints in order, on a fresh client
// per endpoint. Only the balance sync uses it.
import type { JsonRpcProvider } from 'ethers';
import { readClientFor, withClient } from './clients';
import { RPC_ENDPOINTS } from './endpoints';

// The first run that completes gives the result. A failed run is logged and
// the next endpoint runs the operation again from its start (state the failed
// run already set stays until the next run overwrites it). When all fail, the
// last endpoint's error is thrown, so the user sees why the last hope failed.
export async function withRpcFailover<T>(
  operation: (client: JsonRpcProvider) => Promise<T>,
  endpoints: readonly string[] = RPC_ENDPOINTS,
  connect: (url: string) => JsonRpcProvider = readClientFor,
): Promise<T> {
  let lastError: unknown = undefined;
  let failed = false;
  for (const url of endpoints) {
    try {
      return await withClient(connect(url), operation);
    } catch (error) {
      console.warn('RPC failed on ' + url + ':', error);
      lastError = error;
      failed = true;
    }
  }
  throw failed ? lastError : new Error('All RPC endpoints unreachable');
}
