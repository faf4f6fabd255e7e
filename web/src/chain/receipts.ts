import type { TransactionReceipt, TransactionResponse } from 'ethers';

// Waits, without a time limit, for one confirmation of `tx`. A reverted
// transaction (status 0) makes the wait throw an error that reports the revert.
export async function waitForReceipt(tx: TransactionResponse): Promise<TransactionReceipt> {
  const receipt = await tx.wait(1);
  // wait() only answers null for zero confirmations; keep the type honest.
  if (receipt === null) throw new Error('transaction receipt unavailable');
  return receipt;
}
